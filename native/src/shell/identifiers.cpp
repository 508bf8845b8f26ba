#include "shell/identifiers.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace vantorel {
namespace {

// The kernel's generator (ChaCha20 based) seeded from its entropy pool; it blocks only before
// the pool is first initialised at boot.
template <std::size_t N>
fw::Result<std::array<std::uint8_t, N>> random_bytes() {
  std::array<std::uint8_t, N> bytes{};
  std::size_t filled = 0;
  while (filled < N) {
    const ssize_t got = getrandom(bytes.data() + filled, N - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Without the kernel's generator no identifier can be trusted to be unique.
      return fw::fail(std::string("the system's random source is unavailable: ") +
                      std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace

std::string session_id_from(std::array<std::uint8_t, 16> random) {
  random[6] = static_cast<std::uint8_t>((random[6] & 0x0f) | 0x40);  // version 4
  random[8] = static_cast<std::uint8_t>((random[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr std::string_view kHex = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < random.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[random[i] >> 4]);
    text.push_back(kHex[random[i] & 0x0f]);
  }
  return text;
}

fw::Result<std::string> new_session_id() {
  auto bytes = random_bytes<16>();
  if (!bytes) return fw::fail(bytes.error());
  return session_id_from(*bytes);
}

std::string installation_id_from(const std::array<std::uint8_t, 21>& random) {
  static constexpr std::string_view kAlphabet =
      "_-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static_assert(kAlphabet.size() == 64);
  std::string text;
  text.reserve(random.size());
  for (const auto byte : random) text.push_back(kAlphabet[byte & 63]);
  return text;
}

fw::Result<std::string> new_installation_id() {
  auto bytes = random_bytes<21>();
  if (!bytes) return fw::fail(bytes.error());
  return installation_id_from(*bytes);
}

}  // namespace vantorel
