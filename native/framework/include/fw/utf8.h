#pragma once
// Bytes from outside (tool output, names inside archives, request paths) made into text that a
// JSON answer or a page can carry.
#include <string>
#include <string_view>

namespace fw {

// The bytes as UTF-8: valid sequences are copied, and every maximal ill-formed subsequence
// becomes one U+FFFD, the way browsers decode.
std::string decode_lossy_utf8(std::string_view bytes);

}  // namespace fw
