#pragma once
// The first directory of a TIFF structure: a TIFF file (and the camera raw files built on it),
// or the EXIF block that JPEG, PNG, WebP and HEIF carry.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel::pictures {

// Exactly `length` bytes at `offset` from the structure's start, or nothing.
using ReadAt = std::function<std::optional<std::string>(std::uint64_t offset, std::size_t length)>;

struct TiffDirectory {
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  int orientation = 1;  // 1 when absent or not one of 1-8
  bool dng = false;     // holds DNGVersion: a camera raw file
};

// Nothing when the structure has no valid header or first directory.
std::optional<TiffDirectory> read_first_directory(const ReadAt& read);

// The orientation of an EXIF block, with or without its leading "Exif\0\0"; 1 when it has none.
int exif_orientation(std::string_view block);

}  // namespace vantorel::pictures
