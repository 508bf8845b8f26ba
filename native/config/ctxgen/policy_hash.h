#pragma once
#include <string>
#include <string_view>

namespace ctxgen {

// The policy source of a SHA-256 digest: "'sha256-" + Base64 (with padding) + "'", 53 characters.
std::string sha256_source(std::string_view bytes);

}  // namespace ctxgen
