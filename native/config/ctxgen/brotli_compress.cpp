/*
 * Compresses in one call into a buffer of the encoder's worst-case size, then trims it; either
 * failure throws.
 */
#include "brotli_compress.h"

#include <brotli/encode.h>

#include <cstdint>
#include <stdexcept>

namespace ctxgen {

std::vector<unsigned char> brotli_compress(std::string_view bytes, int quality) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) throw std::runtime_error("file too large to compress");
  std::vector<unsigned char> out(size);
  // `size` goes in as the buffer's capacity and comes back as the bytes written.
  if (!BrotliEncoderCompress(quality, 22, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             out.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

}  // namespace ctxgen
