#pragma once
// Paths that the program's own commands take from a page are held to the same folders as the
// file-system commands of the calling window: a command never reads a file for a window that
// could not read it itself.
#include <filesystem>
#include <string>

#include "fw/call.h"
#include "fw/result.h"
#include "fw/services.h"

namespace vantorel {

// The file `path` names, every link resolved, when the window that sent `call` may read it
// (its grants of "plugin:fs|read_file" in the capability tables, and what the user chose for
// it); else the file-system commands' refusal "forbidden path: <path>".
fw::Result<std::filesystem::path> readable_by_window(const fw::Services& services,
                                                     const fw::Call& call, const std::string& path);

}  // namespace vantorel
