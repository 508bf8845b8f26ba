// WebP: the first chunk (VP8, VP8L or VP8X) gives the size; an extended file's EXIF chunk gives
// the orientation.
#include "pictures/header_readers.h"
#include "pictures/tiff_directory.h"

namespace vantorel::pictures {
namespace {

// Bounds on the work for one file: the bytes taken of an EXIF block, and the chunks passed while
// looking for it.
constexpr std::size_t kMaxExif = 65535;
constexpr int kMaxChunks = 1024;

}  // namespace

HeaderResult read_webp(ByteSource& source) {
  // 30 bytes reach the last size field of all three kinds: VP8's height ends at byte 29, as does
  // VP8X's.
  const auto head = source.read(0, 30);
  if (!head || head->compare(0, 4, "RIFF") != 0 || head->compare(8, 4, "WEBP") != 0) {
    return damaged(Format::Webp);
  }
  Header header{Format::Webp};
  const std::string first = head->substr(12, 4);
  const std::uint32_t first_size = le32(*head, 16);
  if (first == "VP8 ") {
    // Frame tag (3 bytes), start code 9d 01 2a, then 14-bit width and height.
    if (head->compare(23, 3, "\x9d\x01\x2a") != 0) return damaged(Format::Webp);
    // The top two bits of each field are a scaling hint, not part of the size.
    header.width = le16(*head, 26) & 0x3FFF;
    header.height = le16(*head, 28) & 0x3FFF;
  } else if (first == "VP8L") {
    if (static_cast<unsigned char>((*head)[20]) != 0x2F) return damaged(Format::Webp);
    // Both sides are packed as 14 bits holding the size less one: 639 stands for 640.
    const std::uint32_t bits = le32(*head, 21);
    header.width = (bits & 0x3FFF) + 1;
    header.height = ((bits >> 14) & 0x3FFF) + 1;
  } else if (first == "VP8X") {
    header.width = std::uint64_t{le24(*head, 24)} + 1;
    header.height = std::uint64_t{le24(*head, 27)} + 1;
    const bool has_exif = (static_cast<unsigned char>((*head)[20]) & 0x08) != 0;
    // Past the RIFF header (12), the chunk's own header (8) and its data, padded to an even
    // length: a size of 10 leads to 30, and 11 to 32.
    std::uint64_t at = 12 + 8 + std::uint64_t{first_size} + (first_size & 1);
    for (int chunk = 0; has_exif && chunk < kMaxChunks; ++chunk) {
      const auto chunk_head = source.read(at, 8);
      // A file that ends early keeps the size already found, with orientation 1.
      if (!chunk_head) break;
      const std::uint32_t size = le32(*chunk_head, 4);
      if (chunk_head->compare(0, 4, "EXIF") == 0) {
        if (auto block = source.read_some(at + 8, std::min<std::size_t>(size, kMaxExif))) {
          header.orientation = exif_orientation(*block);
        }
        break;
      }
      at += 8 + std::uint64_t{size} + (size & 1);
    }
  } else {
    return damaged(Format::Webp);
  }
  // Only a VP8 frame can get here with a zero side, since the other two kinds add one.
  if (header.width == 0 || header.height == 0) return damaged(Format::Webp);
  return header;
}

}  // namespace vantorel::pictures
