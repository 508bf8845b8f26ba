// Camera raw files through LibRaw: it names the camera and the output size from the file's
// metadata only; the sensor data is never unpacked.
#include <libraw/libraw.h>

#include <memory>
#include <string>

#include "pictures/header_readers.h"

namespace vantorel::pictures {
namespace {

// LibRaw's turn codes (dcraw's "flip") as EXIF orientations.
int exif_orientation_of_flip(int flip) {
  switch (flip & 7) {
    case 1:
      return 2;
    case 2:
      return 4;
    case 3:
      return 3;
    case 4:
      return 5;
    case 5:
      return 8;
    case 6:
      return 6;
    case 7:
      return 7;
    default:
      return 1;
  }
}

}  // namespace

HeaderResult read_raw(ByteSource& source) {
  // LibRaw's reading state is large: on the heap, and nothing printed on bad data.
  auto raw = std::make_unique<LibRaw>(LIBRAW_OPIONS_NO_MEMERR_CALLBACK |
                                      LIBRAW_OPIONS_NO_DATAERR_CALLBACK);
  // The file already open, whatever its path has become since.
  const std::string path = "/proc/self/fd/" + std::to_string(source.fd());
  const int opened = raw->open_file(path.c_str());
  if (opened == LIBRAW_FILE_UNSUPPORTED) return unsupported();
  if (opened != LIBRAW_SUCCESS) return damaged(Format::Raw);
  // The size the decoder will put out: half-size and pixel-aspect stretches included, turns too.
  if (raw->adjust_sizes_info_only() != LIBRAW_SUCCESS) return damaged(Format::Raw);
  const auto& sizes = raw->imgdata.sizes;
  Header header{Format::Raw};
  header.orientation = exif_orientation_of_flip(sizes.flip);
  const bool sideways = (sizes.flip & 4) != 0;
  // iwidth and iheight are the output's, turn applied; the header holds them as stored.
  header.width = sideways ? sizes.iheight : sizes.iwidth;
  header.height = sideways ? sizes.iwidth : sizes.iheight;
  if (header.width == 0 || header.height == 0) return damaged(Format::Raw);
  return header;
}

}  // namespace vantorel::pictures
