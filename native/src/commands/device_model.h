#pragma once
// The computer's model name for usage signals.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "fw/result.h"

namespace vantorel {

// The model name in the raw text of the firmware's product-name record: invalid UTF-8 becomes
// U+FFFD and white space at both ends goes. A blank record names no model.
std::optional<std::string> parse_device_model(std::string_view raw);

// Reads the record at `path` (the DMI product name on a real system), logging what it read.
// Nothing when the record is missing or unreadable.
std::optional<std::string> read_device_model(const std::filesystem::path& path);

}  // namespace vantorel
