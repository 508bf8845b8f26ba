/*
 * Passes read_raw, declared here, to read_with as the reader for camera raw files.
 */
#include "pictures/camera_raw_info.h"

#include "pictures/header_readers.h"

namespace vantorel::pictures {

HeaderResult read_raw(ByteSource& source);

InfoResult read_picture_info(const std::filesystem::path& path) {
  return read_with(path, read_raw);
}

}  // namespace vantorel::pictures
