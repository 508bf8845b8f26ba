/*
 * Recognises a picture by its first bytes, lets the reader for that format take the stored size
 * and orientation from the header, then turns the size to how the picture is seen and holds it
 * against the pixel ceiling. Control runs from read_picture_info_here through read_with and
 * read_header to one format's reader, with a further choice for TIFF-like and ISO media files.
 * Camera raw files leave through the `raw` callback, so the caller decides what reads them.
 * Failures travel back as PictureError values, each with a sentence for the user.
 */
#include "pictures/picture_info.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "fw/unique_fd.h"
#include "pictures/header_readers.h"
#include "pictures/orientation.h"
#include "pictures/tiff_directory.h"

namespace vantorel::pictures {
namespace {

using namespace std::string_view_literals;

// Extensions of camera raw files that share TIFF's container: their first directory holds
// a thumbnail or nothing of the picture, so the camera's reading goes first.
constexpr std::array<std::string_view, 16> kTiffRawExtensions = {
    "3fr", "arw", "dcr", "dng", "erf", "iiq", "k25", "kdc",
    "mef", "mos", "nef", "nrw", "pef", "sr2", "srf", "srw"};

// Names for use inside sentences, such as "The PNG picture is damaged"; format_name gives the
// fixed lower-case ones for pages.
std::string_view display_name(Format format) {
  switch (format) {
    case Format::Jpeg:
      return "JPEG";
    case Format::Png:
      return "PNG";
    case Format::Gif:
      return "GIF";
    case Format::Webp:
      return "WebP";
    case Format::Bmp:
      return "BMP";
    case Format::Tiff:
      return "TIFF";
    case Format::Heic:
      return "HEIC";
    case Format::Heif:
      return "HEIF";
    case Format::Avif:
      return "AVIF";
    case Format::Raw:
      return "camera raw";
    case Format::Ico:
      return "icon";
    case Format::Pnm:
      return "PNM";
  }
  return "";
}

// The extension without its dot, in lower case: "photo.NEF" gives "nef", and a name without an
// extension gives an empty string. The lambda takes unsigned char because std::tolower is
// undefined for negative values, which a plain char can hold.
std::string lower_extension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::ranges::transform(extension, extension.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

bool tiff_raw_extension(const std::filesystem::path& path) {
  return std::ranges::find(kTiffRawExtensions, lower_extension(path)) != kTiffRawExtensions.end();
}

// One decimal, dropped when it is zero: 12,192,768 pixels give "12.2" and 200,000,000 give "200".
std::string megapixels(std::uint64_t pixels) {
  const double value = static_cast<double>(pixels) / 1e6;
  std::string text = fmt::format("{:.1f}", value);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

std::unexpected<PictureError> too_large(std::uint64_t width, std::uint64_t height) {
  return std::unexpected(PictureError{Failure::TooLarge, too_large_message(width, height)});
}

// Takes the errno value as an argument, so a caller can also pass a code that no failed call has
// set.
std::unexpected<PictureError> unreadable(int error) {
  return std::unexpected(PictureError{
      Failure::Unreadable, fmt::format("The file cannot be read: {}.", std::strerror(error))});
}

// ISO base media files: the brands of the ftyp box name the kind.
HeaderResult read_iso_media(ByteSource& source, const std::string& head, const RawReader& raw) {
  const std::uint32_t size = be32(head, 0);
  // 16 bytes hold the box's size, its type, the major brand and the minor version. The special
  // sizes 0 (to the end of the file) and 1 (a 64-bit size follows) are turned away here too.
  if (size < 16) return unsupported();
  // Starts past the 8 bytes of size and type. The cap of 256 leaves room for 62 compatible brands
  // after the major brand and minor version, however large the box claims to be.
  const auto ftyp = source.read(8, std::min<std::size_t>(size - 8, 256));
  if (!ftyp) return unsupported();
  const std::string_view major = std::string_view(*ftyp).substr(0, 4);
  // The compatible brands begin at byte 8, after the major brand and the minor version; a last
  // brand cut short is not compared.
  const auto compatible = [&](std::string_view brand) {
    for (std::size_t at = 8; at + 4 <= ftyp->size(); at += 4) {
      if (std::string_view(*ftyp).substr(at, 4) == brand) return true;
    }
    return false;
  };
  const auto one_of = [](std::string_view brand, std::initializer_list<std::string_view> list) {
    return std::ranges::find(list, brand) != list.end();
  };
  if (major == "crx ") return raw(source);  // Canon's CR3
  if (one_of(major, {"avif", "avis"})) return read_heif(source, Format::Avif);
  if (one_of(major, {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"})) {
    return read_heif(source, Format::Heic);
  }
  // These brands name the container but not how the picture is coded, so the compatible brands
  // decide. AVIF is asked for first, then HEIC; with neither, the picture is reported as plain
  // HEIF.
  if (one_of(major, {"mif1", "msf1", "miaf"}) || compatible("mif1")) {
    if (compatible("avif")) return read_heif(source, Format::Avif);
    if (compatible("heic") || compatible("heix")) return read_heif(source, Format::Heic);
    return read_heif(source, Format::Heif);
  }
  return unsupported();  // a video or another ISO file
}

// Decides between the camera's reading and the plain TIFF one, from the surest sign to the
// weakest: a maker's mark in the header, then the file's extension, then a DNG tag found in the
// directory itself.
HeaderResult read_tiff_family(ByteSource& source, const std::filesystem::path& path,
                              const std::string& head, const RawReader& raw) {
  // Camera makers' own marks in TIFF's header: Olympus, Panasonic, and Canon's CR2.
  const bool marked_raw = head.starts_with("IIRO") || head.starts_with("IIRS") ||
                          head.starts_with("MMOR") || head.starts_with("IIU\0"sv) ||
                          head.compare(8, 2, "CR") == 0;
  if (marked_raw) return raw(source);
  if (tiff_raw_extension(path)) {
    // The name alone proves nothing: what LibRaw cannot read is tried as a TIFF.
    if (auto camera = raw(source)) return camera;
  }
  // Only the directory can tell a DNG with another extension, so it is read first and its result
  // dropped when the tag turns up.
  bool dng = false;
  auto tiff = read_tiff(source, dng);
  if (dng) return raw(source);
  return tiff;
}

HeaderResult read_header(ByteSource& source, const std::filesystem::path& path,
                         const RawReader& raw) {
  auto head_bytes = source.read_some(0, 16);
  if (!head_bytes) return damaged(Format::Jpeg);
  // Padded with zeros to 16 bytes, so that the comparisons at fixed offsets below stay in range
  // for a shorter file; std::string::compare throws when its start lies past the end.
  const std::string head = *head_bytes + std::string(16 - head_bytes->size(), '\0');
  const auto starts = [&](std::string_view prefix) { return head.starts_with(prefix); };
  if (starts("\xFF\xD8\xFF")) return read_jpeg(source);
  if (starts("\x89PNG\r\n\x1a\n")) return read_png(source);
  if (starts("GIF87a") || starts("GIF89a")) return read_gif(source);
  if (starts("RIFF") && head.compare(8, 4, "WEBP") == 0) return read_webp(source);
  if (starts("BM")) return read_bmp(source);
  // The sv suffix keeps the zero bytes in the literal. Without it "MM\0*" would end at the zero
  // and match any file that starts with "MM".
  if (starts("II*\0"sv) || starts("MM\0*"sv) || starts("IIRO") || starts("IIRS") ||
      starts("MMOR") || starts("IIU\0"sv)) {
    return read_tiff_family(source, path, head, raw);
  }
  if (starts("FUJIFILMCCD-RAW")) return raw(source);
  // The box's 4-byte size comes first, so the mark stands at byte 4.
  if (head.compare(4, 4, "ftyp") == 0) return read_iso_media(source, head, raw);
  if (starts("\0\0\1\0"sv) || starts("\0\0\2\0"sv)) {
    return read_ico(source);
  }
  // The white space after the digit is part of the mark: "P6\n" is taken, while a text that starts
  // with "P6x" is not.
  if (head[0] == 'P' && head[1] >= '1' && head[1] <= '7' &&
      std::isspace(static_cast<unsigned char>(head[2]))) {
    return read_pnm(source);
  }
  return unsupported();
}

}  // namespace

bool within_ceiling(std::uint64_t width, std::uint64_t height) {
  // Each side is checked before the product: with both at most 200,000,000 the product is at most
  // 4e16, which 64 bits hold. Huge sides could otherwise wrap round to a small product and pass.
  return width <= kMaxPixels && height <= kMaxPixels && width * height <= kMaxPixels;
}

std::string too_large_message(std::uint64_t width, std::uint64_t height) {
  const std::string limit = megapixels(kMaxPixels);
  if (width == 0 || height == 0) {
    return fmt::format("The picture is too large: pictures can have at most {} megapixels.", limit);
  }
  return fmt::format(
      "The picture is {} \u00d7 {} pixels ({} megapixels): pictures can have at most {} "
      "megapixels.",
      width, height, megapixels(width * height), limit);
}

std::string_view format_name(Format format) {
  switch (format) {
    case Format::Jpeg:
      return "jpeg";
    case Format::Png:
      return "png";
    case Format::Gif:
      return "gif";
    case Format::Webp:
      return "webp";
    case Format::Bmp:
      return "bmp";
    case Format::Tiff:
      return "tiff";
    case Format::Heic:
      return "heic";
    case Format::Heif:
      return "heif";
    case Format::Avif:
      return "avif";
    case Format::Raw:
      return "raw";
    case Format::Ico:
      return "ico";
    case Format::Pnm:
      return "pnm";
  }
  return "";
}

std::string_view failure_name(Failure failure) {
  switch (failure) {
    case Failure::Unreadable:
      return "unreadable";
    case Failure::Unsupported:
      return "unsupported";
    case Failure::Damaged:
      return "damaged";
    case Failure::TooLarge:
      return "too-large";
  }
  return "";
}

std::unexpected<PictureError> damaged(Format format) {
  return std::unexpected(PictureError{
      Failure::Damaged,
      fmt::format("The {} picture is damaged: its header cannot be read.", display_name(format))});
}

std::unexpected<PictureError> unsupported() {
  return std::unexpected(PictureError{Failure::Unsupported,
                                      "The file is not a picture in a format that can be read."});
}

// `dng` is written only when the directory gives a usable size. On failure it keeps its value, so
// the caller sets it to false beforehand.
HeaderResult read_tiff(ByteSource& source, bool& dng) {
  const auto read = [&source](std::uint64_t offset, std::size_t length) {
    return source.read(offset, length);
  };
  const auto directory = read_first_directory(read);
  if (!directory || !directory->width || !directory->height || *directory->width == 0 ||
      *directory->height == 0) {
    return damaged(Format::Tiff);
  }
  dng = directory->dng;
  return Header{Format::Tiff, *directory->width, *directory->height, directory->orientation};
}

// The whole reading, with `raw` called for whatever is taken for a camera's file. The descriptor
// stays open until the return, so `source` and the callback can use it throughout.
InfoResult read_with(const std::filesystem::path& path, const RawReader& raw) {
  // Never waits on a FIFO or a device: only a regular file is read.
  const fw::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file) return unreadable(errno);
  struct stat info {};
  // Asks about the open descriptor and not the path, so the file checked is the one read even if
  // the path is replaced meanwhile.
  if (::fstat(file.get(), &info) != 0) return unreadable(errno);
  // Opening a folder for reading succeeds on Linux, so its error code is supplied by hand.
  if (S_ISDIR(info.st_mode)) return unreadable(EISDIR);
  if (!S_ISREG(info.st_mode)) return unsupported();
  ByteSource source(file.get(), static_cast<std::uint64_t>(info.st_size));

  // Called on the spot, so that a normal result and a caught exception both end up in `header`.
  HeaderResult header = [&]() -> HeaderResult {
    try {
      return read_header(source, path, raw);
    } catch (const std::exception&) {  // a library's allocation failing on a hostile header
      return unsupported();
    }
  }();
  if (!header) {
    // A reader's TooLarge comes without a size, and zeros select the sentence that leaves the size
    // out.
    if (header.error().kind == Failure::TooLarge) return too_large(0, 0);
    return std::unexpected(std::move(header.error()));
  }
  // Orientations 5 to 8 swap the sides. The ceiling would come out the same either way, but the
  // message must show the size as seen.
  const bool sideways = swaps_sides(header->orientation);
  const std::uint64_t width = sideways ? header->height : header->width;
  const std::uint64_t height = sideways ? header->width : header->height;
  if (!within_ceiling(width, height)) return too_large(width, height);
  // The ceiling keeps both sides at or below 200,000,000, so the casts to 32 bits lose nothing.
  return PictureInfo{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                     header->orientation, header->format};
}

std::optional<InfoResult> read_picture_info_here(const std::filesystem::path& path) {
  bool camera_raw = false;
  // The callback reads nothing and only notes that it was asked. The flag counts more than the
  // result: with a "nef" extension read_tiff_family goes on to try the file as a TIFF, and even a
  // size found that way is dropped for an empty answer.
  auto read = read_with(path, [&camera_raw](ByteSource&) -> HeaderResult {
    camera_raw = true;
    return unsupported();
  });
  if (camera_raw) return std::nullopt;
  return read;
}

}  // namespace vantorel::pictures
