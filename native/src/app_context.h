#pragma once
#include "fw/context.h"
#include "fw/result.h"

namespace vantorel {

// The compiled configuration: identity, windows, security policy and embedded pages, with the
// outside origins taken from the installation settings.
fw::Result<fw::Context> create_app_context();

}  // namespace vantorel
