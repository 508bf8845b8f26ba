#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "fw/installation_settings.h"

namespace vantorel {

// Service keys the pages may ask for by exact name. The map is built from the installation
// settings on first use and never changes afterwards.
std::optional<std::string> lookup_constant(const fw::InstallationSettings& settings,
                                           std::string_view key);

}  // namespace vantorel
