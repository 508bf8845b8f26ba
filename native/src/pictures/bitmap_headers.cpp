// The formats without orientation: GIF, BMP, ICO (and CUR), and the netpbm family (PBM, PGM,
// PPM, PAM).
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "pictures/header_readers.h"

namespace vantorel::pictures {
namespace {

// Icon files hold a few sizes; only the first entries are looked at.
constexpr std::size_t kMaxIconEntries = 256;
// Netpbm headers are short, but comments may stretch them.
constexpr std::size_t kMaxPnmHeader = 4096;

// One decimal number of netpbm's header, after blanks and "#" comments; nothing when absent.
std::optional<std::uint64_t> pnm_number(std::string_view text, std::size_t& at) {
  while (at < text.size()) {
    const char c = text[at];
    if (c == '#') {
      while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++at;
    } else {
      break;
    }
  }
  std::uint64_t value = 0;
  std::size_t digits = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    if (++digits > 10) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(text[at++] - '0');
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// PAM: "WIDTH n" and "HEIGHT n" lines up to "ENDHDR".
HeaderResult read_pam(std::string_view text) {
  Header header{Format::Pnm};
  std::size_t at = 3;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line == "ENDHDR") {
      if (header.width == 0 || header.height == 0) break;
      return header;
    }
    for (auto [key, out] : {std::pair{std::string_view("WIDTH "), &header.width},
                            std::pair{std::string_view("HEIGHT "), &header.height}}) {
      if (!line.starts_with(key)) continue;
      std::size_t from = key.size();
      if (auto value = pnm_number(line, from)) *out = *value;
    }
  }
  return damaged(Format::Pnm);
}

}  // namespace

HeaderResult read_gif(ByteSource& source) {
  const auto head = source.read(0, 10);
  if (!head) return damaged(Format::Gif);
  Header header{Format::Gif, le16(*head, 6), le16(*head, 8)};
  if (header.width == 0 || header.height == 0) return damaged(Format::Gif);
  return header;
}

HeaderResult read_bmp(ByteSource& source) {
  const auto head = source.read(0, 26);
  if (!head) return damaged(Format::Bmp);
  const std::uint32_t info_size = le32(*head, 14);
  Header header{Format::Bmp};
  if (info_size == 12) {  // OS/2 1.x: 16-bit sizes
    header.width = le16(*head, 18);
    header.height = le16(*head, 20);
  } else if (info_size >= 16 && info_size <= 1024) {
    const auto width = static_cast<std::int32_t>(le32(*head, 18));
    // Negative heights mean rows stored top to bottom.
    const auto height = static_cast<std::int64_t>(static_cast<std::int32_t>(le32(*head, 22)));
    if (width <= 0) return damaged(Format::Bmp);
    header.width = static_cast<std::uint64_t>(width);
    header.height = static_cast<std::uint64_t>(height < 0 ? -height : height);
  } else {
    return damaged(Format::Bmp);
  }
  if (header.width == 0 || header.height == 0) return damaged(Format::Bmp);
  return header;
}

HeaderResult read_ico(ByteSource& source) {
  const auto head = source.read(0, 6);
  if (!head) return damaged(Format::Ico);
  const std::size_t count = le16(*head, 4);
  if (count == 0) return damaged(Format::Ico);
  const std::size_t looked_at = std::min(count, kMaxIconEntries);
  const auto entries = source.read(6, looked_at * 16);
  if (!entries) return damaged(Format::Ico);
  // The largest picture the file holds: what a conversion would read.
  Header header{Format::Ico};
  for (std::size_t n = 0; n < looked_at; ++n) {
    const std::size_t at = n * 16;
    // A size byte of 0 stands for 256; an embedded PNG may be larger and says so itself.
    std::uint64_t width = static_cast<unsigned char>((*entries)[at]);
    std::uint64_t height = static_cast<unsigned char>((*entries)[at + 1]);
    if (width == 0) width = 256;
    if (height == 0) height = 256;
    const std::uint32_t offset = le32(*entries, at + 12);
    if (offset < 6 + count * 16) return damaged(Format::Ico);
    if (auto data = source.read(offset, 24); data && data->starts_with("\x89PNG")) {
      const auto size = png_size(*data);
      if (!size) return damaged(Format::Ico);
      width = size->first;
      height = size->second;
    }
    if (width * height > header.width * header.height) {
      header.width = width;
      header.height = height;
    }
  }
  return header;
}

HeaderResult read_pnm(ByteSource& source) {
  const auto text = source.read_some(0, kMaxPnmHeader);
  if (!text || text->size() < 3) return damaged(Format::Pnm);
  if ((*text)[1] == '7') return read_pam(*text);
  std::size_t at = 2;
  const auto width = pnm_number(*text, at);
  const auto height = pnm_number(*text, at);
  if (!width || !height || *width == 0 || *height == 0) return damaged(Format::Pnm);
  return Header{Format::Pnm, *width, *height};
}

}  // namespace vantorel::pictures
