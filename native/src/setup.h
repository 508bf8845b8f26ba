#pragma once
#include "fw/app.h"

namespace vantorel {

// Prepares each run once the configured windows exist.
fw::Status setup_app(fw::App& app);

}  // namespace vantorel
