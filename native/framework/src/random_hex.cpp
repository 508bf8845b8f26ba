/*
 * Draws random bytes and writes each as two hex digits, high half first, so byte 0x3f becomes
 * "3f"; zero bytes give an empty string.
 */
#include "random_hex.h"

#include <glib.h>
#include <openssl/rand.h>

#include <vector>

namespace fw {

std::string random_hex(std::size_t bytes) {
  std::vector<unsigned char> drawn(bytes);
  if (bytes > 0 && RAND_bytes(drawn.data(), static_cast<int>(bytes)) != 1) {
    for (auto& byte : drawn) byte = static_cast<unsigned char>(g_random_int());
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes * 2);
  for (auto byte : drawn) {
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 15]);
  }
  return hex;
}

}  // namespace fw
