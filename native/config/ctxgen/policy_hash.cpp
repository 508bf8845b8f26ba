/*
 * Hashes the bytes with SHA-256 and wraps the Base64 digest as a quoted policy source; a failed
 * digest throws.
 */
#include "policy_hash.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace ctxgen {

std::string sha256_source(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed");
  }
  // Base64 of 32 bytes is 44 characters; EVP_EncodeBlock adds a terminating NUL.
  std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> text{};
  // `written` leaves out the NUL: 32 bytes give 44, and with the 8-character prefix and closing
  // quote 53.
  const int written = EVP_EncodeBlock(text.data(), digest.data(), static_cast<int>(length));
  return "'sha256-" +
         std::string(reinterpret_cast<const char*>(text.data()),
                     static_cast<std::size_t>(written)) +
         "'";
}

}  // namespace ctxgen
