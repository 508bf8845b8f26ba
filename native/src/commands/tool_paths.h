#pragma once
// Where tool programs may live and be written: the tool library below the application-data
// folder, and the program's own resource `bin/` folder. Pages name programs and archive
// destinations by path; these checks keep those paths inside the two folders.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fw/folders.h"
#include "fw/result.h"

namespace vantorel {

// <app data>/lib: the folder every tool archive is unpacked into.
std::filesystem::path tool_library(const fw::Folders& folders);

// The folders whose programs run_bin may start: the tool library and <resource>/bin.
std::vector<std::filesystem::path> program_roots(const fw::Folders& folders);

// True when `path` names something strictly below `root`; both must be canonical.
bool strictly_inside(const std::filesystem::path& path, const std::filesystem::path& root);

// Resolves `program` with every symbolic link followed and answers the real file when it lies
// inside one of `roots`. A program that does not exist fails with the system's text
// ("<description> (os error N)"); one outside the roots fails with a refusal naming the roots
// but not the arguments.
fw::Result<std::filesystem::path> locate_allowed_program(
    const std::string& program, const std::vector<std::filesystem::path>& roots);

// The start of every refusal text of locate_allowed_program.
inline constexpr std::string_view kRefusedProgram = "refused: ";

// "<strerror> (os error N)".
std::string os_error_text(int number);

}  // namespace vantorel
