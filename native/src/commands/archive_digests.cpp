/*
 * Reads the permitted archive digests out of the installation settings and computes digests in the
 * same lower-case form, so the two can be compared as plain strings. A missing or ill-shaped
 * setting yields an empty map, not an error.
 */
#include "commands/archive_digests.h"

#include <openssl/evp.h>

#include <array>

namespace vantorel {
namespace {

// An empty result means the text is not a digest; the caller drops such entries.
std::string lower_hex_digest(const std::string& text) {
  if (text.size() != 64) return {};
  std::string out;
  for (char c : text) {
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::map<std::string, std::string> archive_digests(const fw::InstallationSettings& settings) {
  std::map<std::string, std::string> digests;
  const auto& all = settings.json();
  const auto libraries = all.find("libraries");
  if (libraries == all.end() || !libraries->is_object()) return digests;
  const auto listed = libraries->find("digests");
  if (listed == libraries->end() || !listed->is_object()) return digests;
  for (const auto& [name, value] : listed->items()) {
    if (name.empty() || !value.is_string()) continue;
    auto digest = lower_hex_digest(value.get<std::string>());
    if (!digest.empty()) digests.emplace(name, std::move(digest));
  }
  return digests;
}

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Each byte gives two digits, high half first: 0xA7 becomes "a7". SHA-256 fills 32 bytes, hence
  // 64 digits; the rest of the buffer is unused.
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

}  // namespace vantorel
