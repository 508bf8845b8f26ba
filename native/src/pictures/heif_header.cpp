// HEIF's container (HEIC, HEIF, AVIF): the meta box names the primary picture and the
// properties associated with it: its size (ispe), a crop (clap) and its turns (irot, imir).
// Nothing else is read: libheif reads whole image items even to answer a size, and stops the
// process when a read fails.
//
// The size is worked out as libheif 1.15 works it out, which is what every program here
// decodes HEIF with (ImageMagick's picture takes that size): going through the properties in
// the order they are associated, ispe sets the size, and a crop or a quarter turn after it
// changes it. (libheif 1.15 itself writes turns before ispe, with ispe already turned.)
#include <string_view>
#include <utility>
#include <vector>

#include "pictures/header_readers.h"
#include "pictures/orientation.h"

namespace vantorel::pictures {
namespace {

// Meta boxes hold item locations and properties: kilobytes, even for pictures of many tiles.
constexpr std::size_t kMaxMeta = std::size_t{4} << 20;
constexpr int kMaxTopBoxes = 64;

struct Box {
  std::string_view type;
  std::string_view payload;
};

std::uint32_t u32(std::string_view bytes, std::size_t at) {
  return be32(std::string(bytes.substr(at, 4)), 0);
}
std::uint32_t u16(std::string_view bytes, std::size_t at) {
  return be16(std::string(bytes.substr(at, 2)), 0);
}

// The boxes one after another in `data`; stops at the first that does not fit.
std::vector<Box> boxes_in(std::string_view data) {
  std::vector<Box> found;
  while (data.size() >= 8) {
    std::uint64_t size = u32(data, 0);
    std::size_t header = 8;
    if (size == 1) {
      if (data.size() < 16) break;
      size = std::uint64_t{u32(data, 8)} << 32 | u32(data, 12);
      header = 16;
    } else if (size == 0) {
      size = data.size();
    }
    if (size < header || size > data.size()) break;
    found.push_back(
        {data.substr(4, 4), data.substr(header, static_cast<std::size_t>(size) - header)});
    data.remove_prefix(static_cast<std::size_t>(size));
  }
  return found;
}

// The top-level meta box's payload.
std::optional<std::string> meta_box(ByteSource& source) {
  std::uint64_t at = 0;
  for (int n = 0; n < kMaxTopBoxes && at + 8 <= source.size(); ++n) {
    const auto head = source.read(at, source.size() - at >= 16 ? 16 : 8);
    if (!head) return std::nullopt;
    std::uint64_t size = be32(*head, 0);
    std::uint64_t header = 8;
    if (size == 1 && head->size() == 16) {
      size = be64(*head, 8);
      header = 16;
    } else if (size == 0) {
      size = source.size() - at;
    }
    if (size < header) return std::nullopt;
    if (head->compare(4, 4, "meta") == 0) {
      if (size - header > kMaxMeta) return std::nullopt;
      return source.read(at + header, static_cast<std::size_t>(size - header));
    }
    at += size;
  }
  return std::nullopt;
}

// The property numbers (from 1) associated with `item`, in order, from every ipma box.
std::vector<std::uint32_t> associated_with(std::uint32_t item, const std::vector<Box>& ipmas) {
  std::vector<std::uint32_t> numbers;
  for (const auto& ipma : ipmas) {
    const std::string_view bytes = ipma.payload;
    if (bytes.size() < 8) continue;
    const bool long_ids = bytes[0] != 0;                                        // version
    const bool long_numbers = (static_cast<unsigned char>(bytes[3]) & 1) != 0;  // flags
    const std::uint32_t entries = u32(bytes, 4);
    std::size_t at = 8;
    for (std::uint32_t e = 0; e < entries; ++e) {
      const std::size_t id_size = long_ids ? 4 : 2;
      if (at + id_size + 1 > bytes.size()) break;
      const std::uint32_t id = long_ids ? u32(bytes, at) : u16(bytes, at);
      const std::size_t count = static_cast<unsigned char>(bytes[at + id_size]);
      at += id_size + 1;
      const std::size_t number_size = long_numbers ? 2 : 1;
      if (at + count * number_size > bytes.size()) break;
      for (std::size_t a = 0; a < count; ++a, at += number_size) {
        // The top bit marks the property essential.
        const std::uint32_t number =
            long_numbers ? u16(bytes, at) & 0x7FFFu : static_cast<unsigned char>(bytes[at]) & 0x7Fu;
        if (id == item) numbers.push_back(number);
      }
    }
  }
  return numbers;
}

// A clean aperture's width or height: a fraction of whole pixels, rounded as libheif does.
std::optional<std::uint64_t> fraction(std::string_view bytes, std::size_t at) {
  const std::uint32_t numerator = u32(bytes, at);
  const std::uint32_t denominator = u32(bytes, at + 4);
  if (denominator == 0) return std::nullopt;
  return (std::uint64_t{numerator} + denominator / 2) / denominator;
}

}  // namespace

HeaderResult read_heif(ByteSource& source, Format format) {
  const auto meta = meta_box(source);
  if (!meta || meta->size() < 4) return damaged(format);
  std::optional<std::uint32_t> primary;
  std::vector<Box> properties;
  std::vector<Box> ipmas;
  for (const auto& box : boxes_in(std::string_view(*meta).substr(4))) {  // meta is a full box
    if (box.type == "pitm" && box.payload.size() >= 6) {
      if (box.payload[0] == 0) {
        primary = u16(box.payload, 4);
      } else if (box.payload.size() >= 8) {
        primary = u32(box.payload, 4);
      }
    } else if (box.type == "iprp") {
      for (const auto& inner : boxes_in(box.payload)) {
        if (inner.type == "ipco") properties = boxes_in(inner.payload);
        if (inner.type == "ipma") ipmas.push_back(inner);
      }
    }
  }
  if (!primary) return damaged(format);

  Turn turn;
  bool sized = false;
  std::uint64_t width = 0;  // as seen, so far
  std::uint64_t height = 0;
  for (const std::uint32_t number : associated_with(*primary, ipmas)) {
    if (number == 0 || number > properties.size()) continue;
    const Box& property = properties[number - 1];
    const std::string_view value = property.payload;
    if (property.type == "ispe" && value.size() >= 12) {  // a full box
      width = u32(value, 4);
      height = u32(value, 8);
      sized = true;
    } else if (property.type == "clap" && value.size() >= 32) {
      const auto crop_width = fraction(value, 0);
      const auto crop_height = fraction(value, 8);
      if (!crop_width || !crop_height) return damaged(format);
      if (sized) {
        width = *crop_width;
        height = *crop_height;
      }
    } else if (property.type == "irot" && !value.empty()) {
      const int quarters = static_cast<unsigned char>(value[0]) & 3;
      turn = turn.then(Turn::anticlockwise(quarters));
      if (sized && quarters % 2 == 1) std::swap(width, height);
    } else if (property.type == "imir" && !value.empty()) {
      // Axis 1 mirrors left-right, 0 top-bottom, as libheif reads it.
      turn = turn.then((static_cast<unsigned char>(value[0]) & 1) ? Turn::mirror_left_right()
                                                                  : Turn::mirror_top_bottom());
    }
  }
  if (!sized || width == 0 || height == 0) return damaged(format);
  Header header{format};
  header.orientation = turn.orientation();
  // The header holds the size as stored: before the orientation.
  const bool sideways = swaps_sides(header.orientation);
  header.width = sideways ? height : width;
  header.height = sideways ? width : height;
  return header;
}

}  // namespace vantorel::pictures
