#pragma once
#include <string_view>
#include <vector>

namespace ctxgen {

// One complete brotli stream with a 2^22-byte window. Bytes that brotli cannot shrink are stored
// in uncompressed meta-blocks, a few bytes longer than the input.
std::vector<unsigned char> brotli_compress(std::string_view bytes, int quality);

}  // namespace ctxgen
