#pragma once
// The size, turn and kind of a picture, read from its header alone: no pixel is decoded and
// only a bounded part of the file is read, so asking is cheap for any file, hostile ones too.
//
// Sizes are as the picture is seen: the orientation is already applied (a 4000x3000 photo
// tagged "turn 90 degrees" is 3000 wide and 4000 high). `orientation` is the turn itself, in
// the EXIF numbering: 1 upright, 2 mirrored left-right, 3 turned 180 degrees, 4 mirrored
// top-bottom, 5 transposed, 6 turned 90 degrees clockwise, 7 transversed, 8 turned 90 degrees
// anticlockwise. It comes from the EXIF block of JPEG, PNG (eXIf), WebP and TIFF, from the
// container's turns of HEIF and AVIF (irot, imir), and from a camera's raw file.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel::pictures {

// No picture larger than this is decoded by anything the program runs: 200 million pixels
// hold every camera's pictures (the largest phone sensors make 16320x12240, medium format
// 150 million) and wide panoramas, while one decode at 4 bytes a pixel stays under 800 MB.
inline constexpr std::uint64_t kMaxPixels = 200'000'000;

enum class Format { Jpeg, Png, Gif, Webp, Bmp, Tiff, Heic, Heif, Avif, Raw, Ico, Pnm };

// The name pages get: "jpeg", "png", "gif", "webp", "bmp", "tiff", "heic", "heif", "avif",
// "raw", "ico", "pnm".
std::string_view format_name(Format format);

struct PictureInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int orientation = 1;
  Format format = Format::Jpeg;
};

enum class Failure {
  Unreadable,   // the file cannot be opened or read (missing, a folder, no right to read)
  Unsupported,  // not a picture of a format listed above
  Damaged,      // the format is known, its header is broken or cut short
  TooLarge,     // more pixels than kMaxPixels
};

// The name pages get: "unreadable", "unsupported", "damaged", "too-large".
std::string_view failure_name(Failure failure);

struct PictureError {
  Failure kind;
  std::string message;  // a plain sentence for the user, without the file's path
};

using InfoResult = std::expected<PictureInfo, PictureError>;

// Whether a picture of this size passes the ceiling, and the sentence for one that does not:
// "The picture is 30000 × 30000 pixels (900 megapixels): pictures can have at most 200
// megapixels." (a size of 0 leaves the size out).
bool within_ceiling(std::uint64_t width, std::uint64_t height);
std::string too_large_message(std::uint64_t width, std::uint64_t height);

// Reads the picture at `path` in this process, or answers nothing for a camera's raw file:
// LibRaw is a large parser of outside input, loaded only by the picture-info helper program,
// whose answer is of the same kind (pictures/camera_raw_info.h). The name's extension matters only
// for camera raw files that share TIFF's container ("NEF", "ARW", ...): with such an extension the
// camera's reading is tried first. Never throws.
std::optional<InfoResult> read_picture_info_here(const std::filesystem::path& path);

}  // namespace vantorel::pictures
