#pragma once
// Runs one parsed sips job on GdkPixbuf: read the input, turn and flip it, encode it, and put
// the result at the output path in one rename. The input is only ever read.
#include "fw/result.h"
#include "sips/arguments.h"

namespace standin::sips {

fw::Status run_job(const Job& job);

}  // namespace standin::sips
