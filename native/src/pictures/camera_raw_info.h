#pragma once
// Every format read_picture_info_here reads, plus camera raw files through LibRaw. Only the
// picture-info helper program and the sips stand-in link this: LibRaw is a large parser of
// outside input, and a fault of it on a hostile file ends that process alone; the program
// does not load it at start either.
#include "pictures/picture_info.h"

namespace vantorel::pictures {

InfoResult read_picture_info(const std::filesystem::path& path);

}  // namespace vantorel::pictures
