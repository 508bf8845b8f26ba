#pragma once
// Where tool programs may live and be written: the tool library below the application-data
// folder, one folder per archive. Pages name programs and archive destinations by path; these
// checks keep those paths inside the library. The programs of the resource folder (our
// stand-ins) are started only through their named commands.
#include <filesystem>
#include <string>
#include <string_view>

#include "fw/folders.h"
#include "fw/process.h"
#include "fw/result.h"

namespace vantorel {

// <app data>/lib: the folder every tool archive is unpacked into.
std::filesystem::path tool_library(const fw::Folders& folders);

// True when `path` names something strictly below `root`; both must be canonical.
bool strictly_inside(const std::filesystem::path& path, const std::filesystem::path& root);

// Resolves `program` with every symbolic link followed and answers the real file when it lies
// inside an archive folder of `library` (<library>/<archive>/...). A program that does not
// exist fails with the system's text ("<description> (os error N)"); one elsewhere fails with a
// refusal naming the library but not the arguments.
fw::Result<std::filesystem::path> locate_tool(const std::string& program,
                                              const std::filesystem::path& library);

// The start of every refusal text of locate_tool.
inline constexpr std::string_view kRefusedProgram = "refused: ";

using fw::process::os_error_text;

}  // namespace vantorel
