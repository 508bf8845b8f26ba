#pragma once
// Small pictures made byte by byte for the header reader's tests: only what a header holds,
// with the image data left out or cut short wherever the reader must not need it.
#include <cstdint>
#include <string>
#include <vector>

namespace vantorel::testing {

// An EXIF block ("Exif\0\0" and a TIFF structure) whose first directory holds `orientation`.
std::string exif_block(int orientation, bool big_endian = false);

// A JPEG's markers up to its frame header, with a JFIF segment, an XMP block and, when
// `orientation` is not 0, an EXIF block before the frame.
std::string jpeg(std::uint16_t width, std::uint16_t height, int orientation = 0);
std::string png(std::uint32_t width, std::uint32_t height, int orientation = 0);
std::string gif(std::uint16_t width, std::uint16_t height);
std::string webp_lossy(std::uint16_t width, std::uint16_t height);
std::string webp_lossless(std::uint32_t width, std::uint32_t height);
std::string webp_extended(std::uint32_t width, std::uint32_t height, int orientation = 0);
// `info_size` 12 is an OS/2 header with 16-bit sizes; negative heights are stored top-down.
std::string bmp(std::int32_t width, std::int32_t height, std::uint32_t info_size = 40);
std::string tiff(std::uint32_t width, std::uint32_t height, int orientation = 0,
                 bool big_endian = false);
struct IconEntry {
  std::uint32_t width;  // 256 is stored as 0
  std::uint32_t height;
  bool png = false;  // the entry's data is a PNG of that size
};
std::string ico(const std::vector<IconEntry>& entries);

// A camera raw file LibRaw develops: a DNG of 16-bit RGGB samples, bright on its left half
// and brightest in its top-left quarter, so a turn shows in the developed picture.
std::string dng(std::uint32_t width, std::uint32_t height, int orientation = 1);

// Writes a valid PNG of one grey level, as large as asked, in few bytes (30000x30000 takes
// under a megabyte); false when it could not be made.
bool write_flat_png(const std::string& path, std::uint32_t width, std::uint32_t height);

// A HEIF file made by libheif (HEVC, or AV1 for an AVIF), its turns in irot and imir as
// cameras write them. Its stored pixels are red with a blue top-left quarter, so a turn shows
// in a decoded picture. Empty when libheif cannot encode.
std::string heif(int width, int height, int orientation, bool avif = false);

}  // namespace vantorel::testing
