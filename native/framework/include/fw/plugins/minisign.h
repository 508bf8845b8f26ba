#pragma once
// minisign public keys and signatures, and the check of a file against them (Ed25519 over the
// file's bytes, or over their BLAKE2b-512 digest for prehashed signatures, plus the signature
// that binds the trusted comment).
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fw/result.h"

namespace fw {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": the signature covers the BLAKE2b-512 digest of the file
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// The two-line text of a public-key file: an "untrusted comment: " line and the key line.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text);
// The same text Base64-encoded, the form settings and manifests carry it in.
Result<MinisignPublicKey> decode_minisign_public_key(std::string_view base64);

// The four-line text of a signature file.
Result<MinisignSignature> parse_minisign_signature(std::string_view file_text);
Result<MinisignSignature> decode_minisign_signature(std::string_view base64);

// Succeeds only when the signature was made by `key` over exactly `data` and its trusted
// comment is the one that was signed.
Status verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                       std::string_view data);
Status verify_minisign_file(const MinisignPublicKey& key, const MinisignSignature& signature,
                            const std::filesystem::path& file);
// The same for the whole file behind an open descriptor, read from its start; what is checked
// is what the descriptor reads, whatever name the file has by then.
Status verify_minisign_fd(const MinisignPublicKey& key, const MinisignSignature& signature, int fd);

}  // namespace fw
