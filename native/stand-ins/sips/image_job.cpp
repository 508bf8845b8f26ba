/*
 * Carries out a parsed Job: decodes one picture, applies its steps, encodes the result in memory
 * and writes it to the output path. run_job leads through these stages and stops at the first
 * failure. The size check comes before decoding, as it reads only the header. The output is
 * written last, so a failure in an earlier stage leaves an existing output file as it was. Each
 * stage hands on an owning pixbuf, and a null one stands for lack of memory.
 */
#include "sips/image_job.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <variant>

#include "common/atomic_file.h"
#include "fw/gobject.h"
#include "pictures/camera_raw_info.h"

namespace standin::sips {
namespace {

using Pixbuf = fw::GObjectPtr<GdkPixbuf>;

// Compares device and inode, so the same file is recognised through links or another spelling of
// its path. An output that does not exist yet makes stat fail and counts as different.
bool same_file(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Refuses a picture past the program's ceiling before anything decodes it. A file the header
// reader does not know is measured by GdkPixbuf's own header reading.
fw::Status within_ceiling(const std::string& path) {
  namespace pictures = vantorel::pictures;
  const auto info = pictures::read_picture_info(path);
  // The reader reports a picture past the ceiling as an error of its own, so success means the
  // size is acceptable.
  if (info) return {};
  if (info.error().kind == pictures::Failure::TooLarge) return fw::fail(info.error().message);
  int width = 0;
  int height = 0;
  // A file that GdkPixbuf cannot measure either is let through here; if it cannot be decoded, load
  // reports it.
  if (gdk_pixbuf_get_file_info(path.c_str(), &width, &height) != nullptr && width > 0 &&
      height > 0 && !pictures::within_ceiling(width, height)) {
    return fw::fail(pictures::too_large_message(width, height));
  }
  return {};
}

fw::Result<Pixbuf> load(const std::string& path) {
  GError* raw = nullptr;
  auto loaded = fw::adopt(gdk_pixbuf_new_from_file(path.c_str(), &raw));
  fw::GErrorPtr error(raw);
  if (!loaded) return fw::fail("cannot read " + path + ": " + error->message);
  // The pixels as viewers show them: the result carries no orientation tag of its own.
  auto upright = fw::adopt(gdk_pixbuf_apply_embedded_orientation(loaded.get()));
  if (!upright) return fw::fail("out of memory");
  return upright;
}

// The table is needed because GdkPixbuf counts degrees counterclockwise: one clockwise turn is its
// value for 270. The index must be 0 to 3, which parse_arguments ensures.
Pixbuf transformed(const Pixbuf& image, const Step& step) {
  if (const auto* rotate = std::get_if<Rotate>(&step)) {
    static constexpr GdkPixbufRotation kClockwise[] = {
        GDK_PIXBUF_ROTATE_NONE, GDK_PIXBUF_ROTATE_CLOCKWISE, GDK_PIXBUF_ROTATE_UPSIDEDOWN,
        GDK_PIXBUF_ROTATE_COUNTERCLOCKWISE};
    return fw::adopt(gdk_pixbuf_rotate_simple(image.get(), kClockwise[rotate->quarter_turns]));
  }
  return fw::adopt(gdk_pixbuf_flip(image.get(), std::get<Flip>(step).horizontal));
}

// JPEG has no transparency: transparent parts become white rather than whatever colour the
// hidden pixels happen to hold.
Pixbuf flattened(const Pixbuf& image) {
  // Takes a further reference, so the caller owns its result in both cases.
  if (!gdk_pixbuf_get_has_alpha(image.get())) return fw::retain(image.get());
  const int width = gdk_pixbuf_get_width(image.get());
  const int height = gdk_pixbuf_get_height(image.get());
  auto white = fw::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
  if (!white) return Pixbuf();
  gdk_pixbuf_fill(white.get(), 0xffffffffu);
  // Same size and position, with full overall opacity (255). A pixel with alpha 0 leaves the
  // white, one with alpha 255 replaces it, and those between are blended.
  gdk_pixbuf_composite(image.get(), white.get(), 0, 0, width, height, 0, 0, 1, 1,
                       GDK_INTERP_NEAREST, 255);
  return white;
}

fw::Result<std::string> input_format(const std::string& path) {
  GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), nullptr, nullptr);
  if (!format) return fw::fail("cannot tell the format of " + path);
  // The name is a copy that must be freed, while the format itself belongs to GdkPixbuf and must
  // not be.
  fw::GCharPtr name(gdk_pixbuf_format_get_name(format));
  if (!gdk_pixbuf_format_is_writable(format)) {
    return fw::fail(std::string("cannot write the format ") + name.get() +
                    "; choose one with -s format png|jpeg");
  }
  return std::string(name.get());
}

fw::Result<std::string> encode(const Pixbuf& image, const std::string& format) {
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* raw = nullptr;
  gboolean saved = FALSE;
  if (format == "jpeg") {
    auto opaque = flattened(image);
    if (!opaque) return fw::fail("out of memory");
    saved = gdk_pixbuf_save_to_buffer(opaque.get(), &buffer, &size, "jpeg", &raw, "quality", "90",
                                      nullptr);
  } else {
    saved = gdk_pixbuf_save_to_buffer(image.get(), &buffer, &size, format.c_str(), &raw, nullptr);
  }
  // Error and buffer get their owners before the result is tested, so both are freed on either way
  // out.
  fw::GErrorPtr error(raw);
  fw::GCharPtr owned(buffer);
  if (!saved) return fw::fail("cannot encode the image as " + format + ": " + error->message);
  return std::string(buffer, size);
}

mode_t new_file_mode() {
  // The mask can only be read by setting it, so the old one is put back at once. With a mask of
  // 022 the mode is 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

fw::Status run_job(const Job& job) {
  if (same_file(job.input, job.output)) {
    return fw::fail("the output would replace the input " + job.input);
  }
  struct stat info {};
  if (::stat(job.output.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return fw::fail("the output is a folder: " + job.output);
  }
  if (auto fits = within_ceiling(job.input); !fits) return fw::fail(fits.error());
  auto image = load(job.input);
  if (!image) return fw::fail(image.error());
  std::string format;
  if (job.format) {
    format = *job.format;
  } else {
    // Settled before the steps run, so a format that cannot be written is refused without wasted
    // work.
    auto found = input_format(job.input);
    if (!found) return fw::fail(found.error());
    format = *found;
  }
  Pixbuf current = std::move(*image);
  for (const auto& step : job.steps) {
    current = transformed(current, step);
    if (!current) return fw::fail("out of memory");
  }
  auto bytes = encode(current, format);
  if (!bytes) return fw::fail(bytes.error());
  return write_file_atomically(job.output, *bytes, new_file_mode());
}

}  // namespace standin::sips
