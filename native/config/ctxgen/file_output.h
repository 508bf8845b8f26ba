#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace ctxgen {

// Written beside the target and renamed over it, so an interrupted build leaves no half file.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path,
                                                       std::string_view bytes);

}  // namespace ctxgen
