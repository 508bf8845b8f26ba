// PNG: IHDR gives the size; an eXIf chunk before the image data gives the orientation.
#include "pictures/header_readers.h"
#include "pictures/tiff_directory.h"

namespace vantorel::pictures {
namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::size_t kMaxExif = 65535;
constexpr int kMaxChunks = 4096;
// PNG's own limit for widths, heights and chunk lengths.
constexpr std::uint32_t kMaxValue = 0x7FFFFFFF;

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> png_size(const std::string& bytes) {
  if (bytes.size() < 24 || !bytes.starts_with(kSignature) || bytes.compare(12, 4, "IHDR") != 0 ||
      be32(bytes, 8) != 13) {
    return std::nullopt;
  }
  const std::uint32_t width = be32(bytes, 16);
  const std::uint32_t height = be32(bytes, 20);
  if (width == 0 || height == 0 || width > kMaxValue || height > kMaxValue) return std::nullopt;
  return std::pair{width, height};
}

HeaderResult read_png(ByteSource& source) {
  const auto start = source.read(0, 24);
  const auto size = start ? png_size(*start) : std::nullopt;
  if (!size) return damaged(Format::Png);
  Header header{Format::Png, size->first, size->second};
  // Past IHDR's 13 bytes and its check value; a chunk is length, type, data, check value.
  std::uint64_t at = 8 + 8 + 13 + 4;
  for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
    const auto head = source.read(at, 8);
    if (!head) break;  // a cut file still has its size; a decoder will say what is missing
    const std::uint32_t length = be32(*head, 0);
    if (length > kMaxValue) break;
    const std::string type = head->substr(4, 4);
    if (type == "IDAT" || type == "IEND") break;
    if (type == "eXIf") {
      if (auto block = source.read_some(at + 8, std::min<std::size_t>(length, kMaxExif))) {
        header.orientation = exif_orientation(*block);
      }
      break;
    }
    at += 12 + std::uint64_t{length};
  }
  return header;
}

}  // namespace vantorel::pictures
