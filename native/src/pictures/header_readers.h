#pragma once
// The readers of each format's header, used by read_picture_info once the file's first bytes
// have named the format. Each answers the stored size (before the orientation is applied).
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "pictures/byte_source.h"
#include "pictures/picture_info.h"

namespace vantorel::pictures {

struct Header {
  Format format;
  std::uint64_t width = 0;  // stored pixels, before the orientation
  std::uint64_t height = 0;
  int orientation = 1;
};

using HeaderResult = std::expected<Header, PictureError>;

// "The <format> picture is damaged: its header cannot be read."
std::unexpected<PictureError> damaged(Format format);
std::unexpected<PictureError> unsupported();

HeaderResult read_jpeg(ByteSource& source);
HeaderResult read_png(ByteSource& source);
HeaderResult read_gif(ByteSource& source);
HeaderResult read_webp(ByteSource& source);
HeaderResult read_bmp(ByteSource& source);
HeaderResult read_ico(ByteSource& source);
HeaderResult read_pnm(ByteSource& source);
// A TIFF file's first directory; `dng` tells a DNG (a camera raw file in TIFF's container).
HeaderResult read_tiff(ByteSource& source, bool& dng);

// HEIF's container (HEIC, HEIF, AVIF): the primary picture's stored size, crop and turns
// from the item properties; no image data is read.
HeaderResult read_heif(ByteSource& source, Format format);

// The reader of camera raw files. LibRaw is large and parses much: only the picture-info
// helper program loads it (pictures/camera_raw_info.h).
using RawReader = std::function<HeaderResult(ByteSource&)>;

// Reads the picture at `path`, camera raw files with `raw`.
InfoResult read_with(const std::filesystem::path& path, const RawReader& raw);

// The width and height of a PNG stream's IHDR in `bytes` (its first 24 bytes at least).
std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(const std::string& bytes);

}  // namespace vantorel::pictures
