/*
 * Picks a content type from the leading bytes first and from the path's extension second. Byte
 * checks run from the fixed signature table to the two container formats whose subtype sits
 * further in; if none matches, the extension table decides. The returned views refer to string
 * literals, so they stay valid after the inputs are gone.
 */
#include "fw/content_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace fw {
namespace {

// The size test must come first: substr throws when the offset lies past the end, so short or
// empty input has to fail here.
bool starts_with_at(std::string_view bytes, std::size_t offset, std::string_view magic) {
  return bytes.size() >= offset + magic.size() && bytes.substr(offset, magic.size()) == magic;
}

using namespace std::string_view_literals;

// The magics are sv literals because some hold zero bytes, at which a plain C string would end.
// The wasm magic is written in two pieces since a hex escape takes every hex digit that follows:
// "\x00asm" would read the "a" as part of the escape.
struct Signature {
  std::size_t offset;
  std::string_view magic;
  std::string_view type;
};

// Only signatures that a text file cannot plausibly begin with: a page, script or style sheet must
// always fall through to its extension.
constexpr std::array kSignatures{
    Signature{0, "\x89PNG\r\n\x1a\n"sv, "image/png"},
    Signature{0, "\xff\xd8\xff"sv, "image/jpeg"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"},
    Signature{0, "wOFF"sv, "font/woff"},
    Signature{0, "wOF2"sv, "font/woff2"},
    Signature{0, "OTTO"sv, "font/otf"},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "font/ttf"},
    Signature{0, "%PDF-"sv, "application/pdf"},
    Signature{0,
              "\x00"
              "asm"sv,
              "application/wasm"},
    Signature{0, "\x1a\x45\xdf\xa3"sv, "video/webm"},
    Signature{0, "ID3"sv, "audio/mpeg"},
    Signature{0, "OggS"sv, "audio/ogg"},
    Signature{0, "fLaC"sv, "audio/flac"},
    Signature{0, "\x1f\x8b\x08"sv, "application/gzip"},
    Signature{0, "PK\x03\x04"sv, "application/zip"},
};

// Bytes 4 to 7 hold the chunk size, which varies, so only the tag at 0 and the form type at 8 are
// compared. Other RIFF forms give no type.
std::optional<std::string_view> sniff_riff(std::string_view bytes) {
  if (!starts_with_at(bytes, 0, "RIFF")) return std::nullopt;
  if (starts_with_at(bytes, 8, "WEBP")) return "image/webp";
  if (starts_with_at(bytes, 8, "WAVE")) return "audio/wav";
  return std::nullopt;
}

// ISO base media files: "ftyp" at offset 4, then the major brand.
std::optional<std::string_view> sniff_ftyp(std::string_view bytes) {
  // The brand needs bytes 8 to 11, hence the minimum of 12.
  if (!starts_with_at(bytes, 4, "ftyp") || bytes.size() < 12) return std::nullopt;
  const std::string_view brand = bytes.substr(8, 4);
  if (brand == "avif" || brand == "avis") return "image/avif";
  if (brand == "M4A ") return "audio/mp4";
  if (brand == "qt  ") return "video/quicktime";
  // Any other brand, such as "isom", counts as plain MP4.
  return "video/mp4";
}

struct Extension {
  std::string_view ext;
  std::string_view type;
};

// Keys are lower case and without the dot, because the lookup lowers the path's extension before
// it compares.
constexpr std::array kExtensions{
    Extension{"html", "text/html"},
    Extension{"htm", "text/html"},
    Extension{"js", "text/javascript"},
    Extension{"mjs", "text/javascript"},
    Extension{"css", "text/css"},
    Extension{"svg", "image/svg+xml"},
    Extension{"json", "application/json"},
    Extension{"map", "application/json"},
    Extension{"txt", "text/plain"},
    Extension{"csv", "text/csv"},
    Extension{"xml", "application/xml"},
    Extension{"png", "image/png"},
    Extension{"jpg", "image/jpeg"},
    Extension{"jpeg", "image/jpeg"},
    Extension{"gif", "image/gif"},
    Extension{"webp", "image/webp"},
    Extension{"avif", "image/avif"},
    Extension{"bmp", "image/bmp"},
    Extension{"ico", "image/vnd.microsoft.icon"},
    Extension{"woff", "font/woff"},
    Extension{"woff2", "font/woff2"},
    Extension{"otf", "font/otf"},
    Extension{"ttf", "font/ttf"},
    Extension{"mp4", "video/mp4"},
    Extension{"webm", "video/webm"},
    Extension{"mp3", "audio/mpeg"},
    Extension{"wav", "audio/wav"},
    Extension{"ogg", "audio/ogg"},
    Extension{"wasm", "application/wasm"},
    Extension{"pdf", "application/pdf"},
    Extension{"zip", "application/zip"},
};

}  // namespace

std::optional<std::string_view> sniff_content_type(std::string_view bytes) {
  for (const Signature& s : kSignatures) {
    if (starts_with_at(bytes, s.offset, s.magic)) return s.type;
  }
  if (auto riff = sniff_riff(bytes)) return riff;
  return sniff_ftyp(bytes);
}

std::string_view content_type_of_extension(std::string_view path) {
  // Cutting at the last slash first keeps a dot in a folder name from counting: "/v1.2/readme" has
  // no extension and becomes application/octet-stream.
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  std::string ext(name.substr(dot + 1));
  // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
  // above 127 can be as plain char.
  std::ranges::transform(ext, ext.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const Extension& e : kExtensions) {
    if (e.ext == ext) return e.type;
  }
  // An extension that is present but unknown is served as HTML, unlike a name with no dot at all.
  return "text/html";
}

std::string_view content_type_for(std::string_view path, std::string_view bytes) {
  // SVG is text, so its extension decides and its bytes are not sniffed.
  if (!path.ends_with(".svg")) {
    if (auto sniffed = sniff_content_type(bytes)) return *sniffed;
  }
  return content_type_of_extension(path);
}

}  // namespace fw
