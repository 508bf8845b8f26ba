// Content types of served files: signature first (except SVG), then the last extension.
#include <gtest/gtest.h>

#include "fw/content_type.h"

namespace {

using namespace std::string_view_literals;

TEST(AssetContentTypeTest, SignatureWinsOverExtensionExceptForSvg) {
  struct Case {
    std::string_view path;
    std::string_view bytes;
    std::string_view type;
  };
  const Case cases[] = {
      // Signatures, whatever the name says.
      {"images/a.png", "\x89PNG\r\n\x1a\n rest"sv, "image/png"},
      {"images/no-extension", "\x89PNG\r\n\x1a\n rest"sv, "image/png"},
      {"images/wrong.txt", "\xff\xd8\xff\xe0"sv, "image/jpeg"},
      {"a.bin.qqq", "GIF89a..."sv, "image/gif"},
      {"x.webp", "RIFF\x10\x00\x00\x00WEBPVP8 "sv, "image/webp"},
      {"favicon.ico", "\x00\x00\x01\x00\x01\x00"sv, "image/vnd.microsoft.icon"},
      {"fonts/A B/c.otf", "OTTO\x00\x0a"sv, "font/otf"},
      {"f.ttf", "\x00\x01\x00\x00\x00\x0c"sv, "font/ttf"},
      {"f.woff", "wOFF\x00\x01"sv, "font/woff"},
      {"f.woff2", "wOF2\x00\x01"sv, "font/woff2"},
      {"doc", "%PDF-1.7\n"sv, "application/pdf"},
      {"m.wasm",
       "\x00"
       "asm\x01\x00\x00\x00"sv,
       "application/wasm"},
      {"clip.mp4",
       "\x00\x00\x00\x18"
       "ftypisom\x00\x00\x02\x00"sv,
       "video/mp4"},
      // An SVG is never sniffed: text that happens to start like a picture stays SVG.
      {"icons/odd.svg", "\x89PNG\r\n\x1a\n"sv, "image/svg+xml"},
      {"icons/a.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"sv, "image/svg+xml"},
      // Text and unknown signatures fall back to the last extension, case ignored.
      {"index.html", "<!doctype html>"sv, "text/html"},
      {"assets/app-1a2b3c4d.js", "export {}"sv, "text/javascript"},
      {"assets/app-1a2b3c4d.js.map", "{\"version\":3}"sv, "application/json"},
      {"assets/index.css", "body{}"sv, "text/css"},
      {"data/config.json", "{}"sv, "application/json"},
      {"notes.txt", "words"sv, "text/plain"},
      {"LOGO.PNG", ""sv, "image/png"},
      {"x.webp", "RIFF\x10\x00\x00\x00WAV"sv, "image/webp"},  // too short for the signature
      {"archive.tar.gz.js", "let a"sv, "text/javascript"},    // only the last extension counts
      // No extension: untyped bytes; an unknown one: served as a page.
      {"LICENSE", "MIT"sv, "application/octet-stream"},
      {"v1.2/LICENSE", "MIT"sv, "application/octet-stream"},  // a dot in a folder is no extension
      {"data/sample.qqq", "words"sv, "text/html"},
      {"readme.md", "# title"sv, "text/html"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fw::content_type_for(c.path, c.bytes), c.type) << c.path;
  }
}

}  // namespace
