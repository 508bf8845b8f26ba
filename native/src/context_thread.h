#pragma once
#include <functional>

#include "fw/context.h"
#include "fw/result.h"

namespace vantorel {

// Builds the context on a thread of its own with an 8 MiB stack: the generated step is large
// and must never run on the thread that owns the loop.
fw::Result<fw::Context> build_context_on_thread(std::function<fw::Result<fw::Context>()> make);

}  // namespace vantorel
