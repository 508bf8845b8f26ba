#pragma once
// Runs one tool program with an argument list and answers its two outputs.
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fw/result.h"

namespace vantorel {

// The body without the application: `bin` must resolve (symbolic links followed) to a file
// inside one of `roots`. The progress lines go to `print_to` (standard output in the program).
fw::Result<nlohmann::json> run_bin_within(const std::string& bin,
                                          const std::vector<std::string>& args,
                                          const std::vector<std::filesystem::path>& roots,
                                          std::FILE* print_to);

}  // namespace vantorel
