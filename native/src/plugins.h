#pragma once
// The plugins of the program, in their set-up order.
#include <memory>
#include <vector>

#include "fw/plugin.h"
#include "fw/plugins/log_plugin.h"

namespace vantorel {

std::vector<std::unique_ptr<fw::Plugin>> plugins(fw::LogSettings log_settings);

}  // namespace vantorel
