// JPEG: the frame header (SOF) gives the size, the first EXIF block (APP1) the orientation.
// Only the markers' own headers are read; their contents are skipped by offset.
#include "pictures/header_readers.h"
#include "pictures/tiff_directory.h"

namespace vantorel::pictures {
namespace {

constexpr std::size_t kMaxExif = 65535;
// Files carry a handful of segments before the frame; thousands mean a hostile file.
constexpr int kMaxSegments = 4096;

bool starts_frame(unsigned marker) {
  // SOF0-3, 5-7, 9-11, 13-15; C4 (DHT), C8 (JPG) and CC (DAC) are not frames.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

HeaderResult read_jpeg(ByteSource& source) {
  Header header{Format::Jpeg};
  bool exif_seen = false;
  std::uint64_t at = 2;
  for (int segment = 0; segment < kMaxSegments; ++segment) {
    auto mark = source.read(at, 2);
    if (!mark || static_cast<unsigned char>((*mark)[0]) != 0xFF) return damaged(Format::Jpeg);
    const unsigned marker = static_cast<unsigned char>((*mark)[1]);
    if (marker == 0xFF) {  // fill byte before a marker
      at += 1;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length of their own
      at += 2;
      continue;
    }
    // The image data (SOS) or the end came before any frame header.
    if (marker == 0xDA || marker == 0xD9 || marker == 0xD8) return damaged(Format::Jpeg);
    const auto length_bytes = source.read(at + 2, 2);
    if (!length_bytes) return damaged(Format::Jpeg);
    const std::uint16_t length = be16(*length_bytes, 0);
    if (length < 2) return damaged(Format::Jpeg);
    if (starts_frame(marker)) {
      const auto frame = source.read(at + 4, 5);
      if (!frame || length < 7) return damaged(Format::Jpeg);
      header.height = be16(*frame, 1);
      header.width = be16(*frame, 3);
      // A height of 0 leaves it to a later DNL marker, which no camera writes.
      if (header.width == 0 || header.height == 0) return damaged(Format::Jpeg);
      return header;
    }
    if (marker == 0xE1 && !exif_seen && length >= 8) {
      // APP1 also carries XMP: only the prefix is read until the block is known to be EXIF.
      const auto prefix = source.read(at + 4, 6);
      if (prefix && *prefix == std::string_view("Exif\0\0", 6)) {
        exif_seen = true;
        const auto block = source.read(at + 4, std::min<std::size_t>(length - 2u, kMaxExif));
        if (!block) return damaged(Format::Jpeg);
        header.orientation = exif_orientation(*block);
      }
    }
    at += 2 + std::uint64_t{length};
  }
  return damaged(Format::Jpeg);
}

}  // namespace vantorel::pictures
