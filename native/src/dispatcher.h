#pragma once
#include "fw/app.h"

namespace vantorel {

// Routes a page call to the program's own command of that exact name. Returns false, leaving
// the call untouched, for any other name.
bool dispatch_command(fw::App& app, fw::Call&& call);

}  // namespace vantorel
