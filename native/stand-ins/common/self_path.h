#pragma once
// Where the running stand-in lies, so it finds its companions by absolute path and never
// through the program search path.
#include <filesystem>

#include "fw/result.h"

namespace standin {

// The folder of the running program, symbolic links resolved: a link to a stand-in still
// finds the companions that lie beside the real file.
fw::Result<std::filesystem::path> own_folder();

}  // namespace standin
