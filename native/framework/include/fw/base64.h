#pragma once
// Base64 of the standard alphabet with padding, for bytes that cross the bridge and for the
// keys and signatures of updates. Decoding is strict: stray characters, missing or misplaced
// padding fail, so no caller ever gets bytes with some silently dropped.
#include <optional>
#include <string>
#include <string_view>

namespace fw {

std::string base64_encode(std::string_view bytes);
// The bytes, or none when `text` is not well-formed base64.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace fw
