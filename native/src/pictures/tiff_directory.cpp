/*
 * Finds the size, orientation and DNG mark in the first directory of a TIFF structure. The walk
 * gets its bytes through a read function, so the same code serves an open file and an EXIF block
 * in memory. The header's first two bytes fix the byte order, and every later number is decoded
 * with it.
 */
#include "pictures/tiff_directory.h"

namespace vantorel::pictures {
namespace {

constexpr std::uint16_t kImageWidth = 256;
constexpr std::uint16_t kImageLength = 257;
constexpr std::uint16_t kOrientation = 274;
constexpr std::uint16_t kDngVersion = 50706;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
// Real directories hold tens of entries; more is not a picture worth reading.
constexpr std::uint16_t kMaxEntries = 4096;

// Reads numbers in the structure's byte order: the bytes 00 01 00 00 are 256 when little-endian
// and 65536 when big-endian. The caller makes sure that the 2 or 4 bytes exist. The casts to
// unsigned char keep bytes above 127 from turning negative.
struct Order {
  bool little;
  std::uint32_t u16(const std::string& b, std::size_t at) const {
    const auto lo = static_cast<unsigned char>(b[at + (little ? 0 : 1)]);
    const auto hi = static_cast<unsigned char>(b[at + (little ? 1 : 0)]);
    return static_cast<std::uint32_t>(hi << 8 | lo);
  }
  std::uint32_t u32(const std::string& b, std::size_t at) const {
    return little ? u16(b, at) | u16(b, at + 2) << 16 : u16(b, at) << 16 | u16(b, at + 2);
  }
};

}  // namespace

std::optional<TiffDirectory> read_first_directory(const ReadAt& read) {
  const auto head = read(0, 8);
  if (!head) return std::nullopt;
  Order order{};
  if (head->starts_with("II")) {
    order.little = true;
  } else if (head->starts_with("MM")) {
    order.little = false;
  } else {
    return std::nullopt;
  }
  // 42 for TIFF; camera makers' variants put their own mark there (RW2 0x55, ORF "RO"/"RS").
  const std::uint32_t first = order.u32(*head, 4);
  // A smaller offset would place the directory inside the 8-byte header.
  if (first < 8) return std::nullopt;
  const auto count_bytes = read(first, 2);
  if (!count_bytes) return std::nullopt;
  const std::uint32_t count = order.u16(*count_bytes, 0);
  if (count == 0 || count > kMaxEntries) return std::nullopt;
  // Each entry is 12 bytes: tag (2), type (2), number of values (4), then the value or its offset
  // (4). At the limit of 4096 entries this reads 49,152 bytes.
  const auto entries = read(std::uint64_t{first} + 2, std::size_t{count} * 12);
  if (!entries) return std::nullopt;

  TiffDirectory directory;
  for (std::size_t n = 0; n < count; ++n) {
    const std::size_t at = n * 12;
    const std::uint32_t tag = order.u16(*entries, at);
    const std::uint32_t type = order.u16(*entries, at + 2);
    const std::uint32_t values = order.u32(*entries, at + 4);
    // Stays empty unless the entry holds exactly one SHORT or LONG. A SHORT fills the first two
    // bytes of the value field in both byte orders, so it is read at +8 either way.
    std::optional<std::uint32_t> number;
    if (values == 1 && type == kShort) number = order.u16(*entries, at + 8);
    if (values == 1 && type == kLong) number = order.u32(*entries, at + 8);
    switch (tag) {
      case kImageWidth:
        directory.width = number;
        break;
      case kImageLength:
        directory.height = number;
        break;
      case kOrientation:
        if (number && *number >= 1 && *number <= 8)
          directory.orientation = static_cast<int>(*number);
        break;
      case kDngVersion:
        directory.dng = true;
        break;
      default:
        break;
    }
  }
  return directory;
}

int exif_orientation(std::string_view block) {
  // Offsets inside the block count from the TIFF header, so the prefix has to go before reading.
  if (block.starts_with(std::string_view("Exif\0\0", 6))) block.remove_prefix(6);
  const auto read = [block](std::uint64_t offset,
                            std::size_t length) -> std::optional<std::string> {
    // Written as a subtraction because offset + length could wrap; the first test keeps the
    // subtraction from going below zero.
    if (offset > block.size() || length > block.size() - offset) return std::nullopt;
    return std::string(block.substr(static_cast<std::size_t>(offset), length));
  };
  const auto directory = read_first_directory(read);
  return directory ? directory->orientation : 1;
}

}  // namespace vantorel::pictures
