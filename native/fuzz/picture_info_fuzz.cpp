// The picture header reader on arbitrary file content, under each kind of name it treats
// apart. Whatever it answers must be a size within the ceiling with an orientation of 1-8, or
// a failure with a sentence; the program's own reading must agree with the helper's wherever
// it answers itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "pictures/camera_raw_info.h"
#include "sandbox.h"

namespace fs = std::filesystem;
namespace pictures = vantorel::pictures;

namespace {

bool same(const pictures::InfoResult& a, const pictures::InfoResult& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return a.error().kind == b.error().kind && a.error().message == b.error().message;
  return a->width == b->width && a->height == b->height && a->orientation == b->orientation &&
         a->format == b->format;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path& sandbox = fuzz::run_sandbox("picture-fuzz");
  static constexpr std::array<const char*, 4> kNames = {"picture", "picture.nef", "picture.heic",
                                                        "picture.dng"};
  const fs::path file = sandbox / kNames[size % kNames.size()];
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const auto read = pictures::read_picture_info(file);
  if (read) {
    if (read->width == 0 || read->height == 0) fuzz::violated("a size of 0");
    if (!pictures::within_ceiling(read->width, read->height)) fuzz::violated("past the ceiling");
    if (read->orientation < 1 || read->orientation > 8) fuzz::violated("orientation out of 1-8");
  } else if (read.error().message.empty()) {
    fuzz::violated("a failure without a sentence");
  }
  if (const auto here = pictures::read_picture_info_here(file); here && !same(*here, read)) {
    fuzz::violated("the program and the helper disagree");
  }
  fs::remove(file);
  return 0;
}
