/*
 * Builds small picture files in memory as byte strings, so a test can state exactly which size and
 * orientation a header holds. Byte-order writers form the base, wrappers that add lengths and
 * padding sit on them, and the format builders use both. The orientation in JPEG, PNG and WebP
 * comes from the same TIFF directory writer that makes the plain TIFF and the camera raw file. Two
 * builders work differently: one runs Python to write a PNG to disk, the other has libheif encode
 * real pixels.
 */
#include "picture_fixtures.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "stand_in_runner.h"

namespace vantorel::testing {
namespace {

// Appends the low 16 bits and drops the rest without notice, so 0xFFFFFFFF is written as 65535.
void put16(std::string& out, std::uint32_t value, bool big) {
  if (big) {
    out += static_cast<char>(value >> 8 & 0xFF);
    out += static_cast<char>(value & 0xFF);
  } else {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
  }
}
void put32(std::string& out, std::uint32_t value, bool big) {
  if (big) {
    put16(out, value >> 16, true);
    put16(out, value & 0xFFFF, true);
  } else {
    put16(out, value & 0xFFFF, false);
    put16(out, value >> 16, false);
  }
}
std::string be16(std::uint32_t v) {
  std::string s;
  put16(s, v, true);
  return s;
}
std::string be32(std::uint32_t v) {
  std::string s;
  put32(s, v, true);
  return s;
}
std::string le16(std::uint32_t v) {
  std::string s;
  put16(s, v, false);
  return s;
}
std::string le32(std::uint32_t v) {
  std::string s;
  put32(s, v, false);
  return s;
}

// One directory entry before layout. The value is already encoded, so it must be built with the
// byte order later given to tiff_structure. The count is in values, not bytes: two 16-bit numbers
// are count 2 in four bytes.
struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::string value;  // the bytes of every value, in the file's byte order
};

// A TIFF structure with one directory; `tail` follows it (strip data), and the entry with the
// tag 273 (StripOffsets) is pointed at it.
std::string tiff_structure(std::vector<Entry> entries, bool big, const std::string& tail = {}) {
  // TIFF wants entries in ascending tag order. The vector is a copy, so the caller's list keeps
  // its own order.
  std::ranges::sort(entries, {}, &Entry::tag);
  std::string out = big ? "MM" : "II";
  put16(out, 42, big);
  put32(out, 8, big);
  // Entry count, twelve bytes per entry, then the offset of the next directory. One orientation
  // entry gives 2 + 12 + 4 = 18, so longer values would start at 26.
  const std::uint32_t directory_size = 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
  std::string extra;
  const std::uint32_t extra_at = 8 + directory_size;
  std::uint32_t total_extra = 0;
  // The strip offset is written before the long values are gathered, so their total is needed
  // first. Rounding up to even must match the padding in the loop below, or tail_at would miss the
  // strip data: nine bytes count as ten.
  for (const auto& entry : entries) {
    if (entry.value.size() > 4)
      total_extra += static_cast<std::uint32_t>((entry.value.size() + 1) & ~1u);
  }
  const std::uint32_t tail_at = extra_at + total_extra;
  put16(out, static_cast<std::uint32_t>(entries.size()), big);
  for (const auto& entry : entries) {
    put16(out, entry.tag, big);
    put16(out, entry.type, big);
    put32(out, entry.count, big);
    // The entry's own value is a placeholder that is not written. It must stay within four bytes,
    // as a longer one would be counted in total_extra but not added to extra.
    if (entry.tag == 273) {
      put32(out, tail_at, big);
    } else if (entry.value.size() <= 4) {
      // Short values sit in the offset field itself, left-aligned in either byte order: a
      // big-endian 16-bit 6 becomes 00 06 00 00.
      std::string value = entry.value;
      value.resize(4, '\0');
      out += value;
    } else {
      put32(out, extra_at + static_cast<std::uint32_t>(extra.size()), big);
      extra += entry.value;
      if (extra.size() % 2 != 0) extra += '\0';
    }
  }
  put32(out, 0, big);
  return out + extra + tail;
}

Entry short_entry(std::uint16_t tag, std::uint32_t value, bool big) {
  std::string bytes;
  put16(bytes, value, big);
  return {tag, 3, 1, bytes};
}
Entry long_entry(std::uint16_t tag, std::uint32_t value, bool big) {
  std::string bytes;
  put32(bytes, value, big);
  return {tag, 4, 1, bytes};
}

// The length counts its own two bytes but not the marker, so a 65-byte body is announced as 67. A
// body can have at most 65533 bytes.
std::string segment(unsigned marker, const std::string& body) {
  return std::string{'\xFF', static_cast<char>(marker)} +
         be16(static_cast<std::uint32_t>(body.size()) + 2) + body;
}

// The length covers the data alone. The checksum is written as 0, so these chunks do not suit a
// decoder that verifies it.
std::string chunk(const std::string& type, const std::string& data) {
  return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(0);
}

std::string riff(const std::string& chunks) {
  return "RIFF" + le32(static_cast<std::uint32_t>(chunks.size()) + 4) + "WEBP" + chunks;
}

// The length field holds the unpadded size: five bytes of data are announced as 5 but take up 6.
std::string webp_chunk(const std::string& type, const std::string& data) {
  std::string out = type + le32(static_cast<std::uint32_t>(data.size())) + data;
  if (data.size() % 2 != 0) out += '\0';
  return out;
}

}  // namespace

std::string exif_block(int orientation, bool big_endian) {
  // The explicit length keeps the two NUL bytes, which would otherwise end the literal. PNG and
  // WebP store the TIFF structure bare, so their builders cut these six bytes off again.
  return std::string("Exif\0\0", 6) +
         tiff_structure({short_entry(274, static_cast<std::uint32_t>(orientation), big_endian)},
                        big_endian);
}

std::string jpeg(std::uint16_t width, std::uint16_t height, int orientation) {
  std::string out = "\xFF\xD8";
  out += segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
  // XMP shares marker 0xE1 with EXIF and comes first here, so a reader must look at the segment's
  // opening bytes before taking it for EXIF.
  out += segment(0xE1, "http://ns.adobe.com/xap/1.0/" + std::string(200, 'x'));
  if (orientation != 0) out += segment(0xE1, exif_block(orientation, true));
  out += segment(0xDB, std::string(65, '\1'));
  std::string frame = "\x08" + be16(height) + be16(width) + "\x03";
  frame += std::string("\x01\x22\x00\x02\x11\x01\x03\x11\x01", 9);
  out += segment(0xC0, frame);
  out += segment(0xDA, std::string("\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00", 10));
  return out + std::string(32, '\x55') + "\xFF\xD9";
}

std::string png(std::uint32_t width, std::uint32_t height, int orientation) {
  std::string out("\x89PNG\r\n\x1a\n", 8);
  out += chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x02\x00\x00\x00", 5));
  out += chunk("tEXt", std::string("Comment\0made for a test", 23));
  if (orientation != 0) out += chunk("eXIf", exif_block(orientation).substr(6));
  out += chunk("IDAT", std::string(16, '\0'));
  return out + chunk("IEND", "");
}

std::string gif(std::uint16_t width, std::uint16_t height) {
  return "GIF89a" + le16(width) + le16(height) + std::string("\x00\x00\x00", 3) + ";";
}

std::string webp_lossy(std::uint16_t width, std::uint16_t height) {
  // The sizes follow the frame tag and start code. Each has 14 bits with scaling in the two above,
  // so sides must not exceed 16383.
  const std::string frame = std::string("\x10\x02\x00\x9d\x01\x2a", 6) + le16(width) +
                            le16(height) + std::string(10, '\0');
  return riff(webp_chunk("VP8 ", frame));
}

std::string webp_lossless(std::uint32_t width, std::uint32_t height) {
  // Both sides are stored less one in 14 bits each, which allows 1 to 16384. For 16383 by 2 this
  // is 16382 | 1 << 14 = 32766.
  const std::uint32_t bits = (width - 1) | (height - 1) << 14;
  return riff(webp_chunk("VP8L", "\x2f" + le32(bits) + std::string(8, '\0')));
}

std::string webp_extended(std::uint32_t width, std::uint32_t height, int orientation) {
  const auto le24 = [](std::uint32_t v) { return le32(v).substr(0, 3); };
  // Bit 0x08 announces an EXIF chunk, so it must go together with the one appended last. To reach
  // that chunk a reader has to step over the padded ones before it.
  const char flags = orientation != 0 ? '\x08' : '\x00';
  std::string chunks = webp_chunk(
      "VP8X", std::string(1, flags) + std::string(3, '\0') + le24(width - 1) + le24(height - 1));
  chunks += webp_chunk("ICCP", std::string(5, '\x11'));  // odd size: padded
  chunks += webp_chunk("VP8L", "\x2f" + le32((width - 1) | (height - 1) << 14));
  if (orientation != 0) chunks += webp_chunk("EXIF", exif_block(orientation).substr(6));
  return riff(chunks);
}

std::string bmp(std::int32_t width, std::int32_t height, std::uint32_t info_size) {
  std::string out = "BM" + le32(0) + le32(0) + le32(14 + info_size) + le32(info_size);
  if (info_size == 12) {
    out += le16(static_cast<std::uint32_t>(width)) + le16(static_cast<std::uint32_t>(height));
  } else {
    out += le32(static_cast<std::uint32_t>(width)) + le32(static_cast<std::uint32_t>(height));
  }
  // Fills the info header with zeros, or cuts it short: 40 grows the 26 bytes written so far to
  // 54, while 7 leaves 21 and breaks off inside the width.
  out.resize(14 + info_size, '\0');
  return out;
}

std::string tiff(std::uint32_t width, std::uint32_t height, int orientation, bool big_endian) {
  std::vector<Entry> entries = {long_entry(256, width, big_endian),
                                short_entry(257, height, big_endian),
                                short_entry(258, 8, big_endian), short_entry(262, 1, big_endian)};
  if (orientation != 0) {
    entries.push_back(short_entry(274, static_cast<std::uint32_t>(orientation), big_endian));
  }
  return tiff_structure(entries, big_endian);
}

std::string ico(const std::vector<IconEntry>& entries) {
  std::string out = le16(0) + le16(1) + le16(static_cast<std::uint32_t>(entries.size()));
  std::string data;
  const std::uint32_t data_at = 6 + 16 * static_cast<std::uint32_t>(entries.size());
  for (const auto& entry : entries) {
    const std::string body = entry.png ? png(entry.width, entry.height) : std::string(40, '\0');
    // One byte cannot hold 256, so 0 stands for it. A 512-pixel PNG gets 0 as well, and its true
    // size is found only in the PNG's own header.
    out += static_cast<char>(entry.width >= 256 ? 0 : entry.width);
    out += static_cast<char>(entry.height >= 256 ? 0 : entry.height);
    out += std::string("\0\0", 2) + le16(1) + le16(32);
    out += le32(static_cast<std::uint32_t>(body.size())) +
           le32(data_at + static_cast<std::uint32_t>(data.size()));
    data += body;
  }
  return out + data;
}

std::string dng(std::uint32_t width, std::uint32_t height, int orientation) {
  std::string samples;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Values stay below the white level of 4095 set further down. At 64x48 the brightest patch
      // covers x below 16 and y below 12.
      std::uint32_t value = x < width / 2 ? 3000 : 600;
      if (y < height / 4 && x < width / 4) value = 4000;
      put16(samples, value, false);
    }
  }
  const auto rationals = [](std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> list) {
    std::string out;
    for (auto [n, d] : list) out += le32(n) + le32(d);
    return out;
  };
  // Each value is little-endian to match the structure built below, and each count must agree with
  // its bytes: nine rationals take 72. Tag 273 gets its real offset during layout.
  std::vector<Entry> entries = {
      long_entry(254, 0, false),
      long_entry(256, width, false),
      long_entry(257, height, false),
      short_entry(258, 16, false),
      short_entry(259, 1, false),
      short_entry(262, 32803, false),  // colour filter array
      {271, 2, 5, std::string("Test\0", 5)},
      {272, 2, 5, std::string("Cam1\0", 5)},
      long_entry(273, 0, false),
      short_entry(274, static_cast<std::uint32_t>(orientation), false),
      short_entry(277, 1, false),
      long_entry(278, height, false),
      long_entry(279, static_cast<std::uint32_t>(samples.size()), false),
      short_entry(284, 1, false),
      {33421, 3, 2, le16(2) + le16(2)},
      {33422, 1, 4, std::string("\0\1\1\2", 4)},
      {50706, 1, 4, std::string("\1\4\0\0", 4)},
      {50707, 1, 4, std::string("\1\1\0\0", 4)},
      {50708, 2, 9, std::string("Test Cam\0", 9)},
      short_entry(50714, 0, false),
      short_entry(50717, 4095, false),
      {50721, 10, 9,
       rationals({{1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}})},
      {50728, 5, 3, rationals({{1, 1}, {1, 1}, {1, 1}})},
      short_entry(50778, 21, false),
  };
  return tiff_structure(entries, false, samples);
}

bool write_flat_png(const std::string& path, std::uint32_t width, std::uint32_t height) {
  // Python's zlib compresses row by row, so not even the rows are held at once.
  const char* script =
      "import struct, sys, zlib\n"
      "w, h = int(sys.argv[2]), int(sys.argv[3])\n"
      "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t "
      "+ d))\n"
      "z = zlib.compressobj(9)\n"
      "row = bytes(w + 1)\n"
      "data = b''.join([z.compress(row) for _ in range(h)] + [z.flush()])\n"
      "head = chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 0, 0, 0, 0))\n"
      "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + head + chunk(b'IDAT', data) + "
      "chunk(b'IEND', b''))\n";
  // With -c, Python's sys.argv[1] is the path, followed by width and height. Passing them as
  // arguments means the path needs no quoting inside the script.
  return run_program("/usr/bin/python3",
                     {"-c", script, path, std::to_string(width), std::to_string(height)})
             .exit_code == 0;
}

std::string heif(int width, int height, int orientation, bool avif) {
  std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                 heif_context_free);
  heif_encoder* encoder = nullptr;
  if (heif_context_get_encoder_for_format(
          context.get(), avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder)
          .code != heif_error_Ok) {
    return {};
  }
  // Taken over only after success. Being declared later than the context, the encoder is released
  // before it.
  std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> owned_encoder(encoder,
                                                                       heif_encoder_release);
  heif_encoder_set_lossy_quality(encoder, 95);
  heif_image* raw_image = nullptr;
  heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &raw_image);
  std::unique_ptr<heif_image, void (*)(const heif_image*)> image(raw_image, heif_image_release);
  heif_image_add_plane(image.get(), heif_channel_interleaved, width, height, 8);
  int stride = 0;
  std::uint8_t* pixels = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows are addressed by stride, since libheif may make them longer than width * 3 bytes.
      std::uint8_t* at = pixels + y * stride + x * 3;
      const bool corner = x < width / 2 && y < height / 2;
      at[0] = corner ? 0 : 255;
      at[1] = 0;
      at[2] = corner ? 255 : 0;
    }
  }
  std::unique_ptr<heif_encoding_options, void (*)(heif_encoding_options*)> options(
      heif_encoding_options_alloc(), heif_encoding_options_free);
  options->image_orientation = static_cast<heif_orientation>(orientation);
  if (heif_context_encode_image(context.get(), image.get(), encoder, options.get(), nullptr).code !=
      heif_error_Ok) {
    return {};
  }
  std::string bytes;
  // The lambda must capture nothing to serve as a C callback, so the target string travels through
  // the last argument of heif_context_write. Appending keeps the result whole even if the data
  // comes in several pieces.
  heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* into) {
                       static_cast<std::string*>(into)->append(static_cast<const char*>(data),
                                                               size);
                       return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                     }};
  if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok) return {};
  return bytes;
}

}  // namespace vantorel::testing
