#pragma once
// Bytes from outside (tool output, names inside archives) made into text a JSON answer can
// carry.
#include <string>
#include <string_view>

namespace vantorel {

// The bytes as UTF-8, every maximal invalid subsequence replaced by one U+FFFD.
std::string decode_lossy_utf8(std::string_view bytes);

}  // namespace vantorel
