/*
 * Parses minisign public keys and signatures and checks data or a file against them with OpenSSL.
 * The decode functions strip an outer Base64 layer and hand the text to the parse functions, which
 * split it into lines and cut the fixed-size fields out of the decoded bytes. Both verify paths
 * compare key ids first, then choose between the raw content and its BLAKE2b-512 digest by the
 * signature's prehashed flag. They end in verify_signed, which requires two valid Ed25519
 * signatures: one over the content and one over the trusted comment.
 */
#include "fw/plugins/minisign.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "fw/base64.h"
#include "fw/unique_fd.h"

namespace fw {
namespace {

// Both prefixes include the space after the colon, so a comment line without it is refused. Text
// after the untrusted prefix is dropped, since no signature covers it.
constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// Lines without their "\n" or "\r\n"; a final line break adds no empty line.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into the caller's text and must not outlive it. For example, "a\r\n\nb\n"
  // gives "a", "" and "b": an empty line in the middle counts, so it changes the line count the
  // parsers insist on.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Reads N bytes from offset without a bounds check, so callers must have checked the decoded
// length first.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& target, std::string_view bytes, std::size_t offset) {
  for (std::size_t i = 0; i < N; ++i) target[i] = static_cast<std::uint8_t>(bytes[offset + i]);
}

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The signature pointer must refer to 64 readable bytes. A failure inside OpenSSL and a mismatch
// both return false, so a caller cannot tell them apart and neither can pass as a valid signature.
bool ed25519_verify(const std::array<std::uint8_t, 32>& key, const std::uint8_t* signature,
                    const void* message, std::size_t length) {
  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
  if (!pkey || !context) return false;
  // The digest argument is null because Ed25519 does its own hashing; OpenSSL takes the message
  // only in one call, which is why the whole of it must be in memory.
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
    return false;
  }
  return EVP_DigestVerify(context.get(), signature, 64, static_cast<const unsigned char*>(message),
                          length) == 1;
}

// Failures are remembered in ok_ instead of being reported at each step: after the first one,
// later updates do nothing and finish returns the error. Callers can therefore feed chunks
// unchecked, but must check the result of finish.
class Blake2b512 {
 public:
  Blake2b512() : context_(EVP_MD_CTX_new()) {
    ok_ = context_ && EVP_DigestInit_ex(context_.get(), EVP_blake2b512(), nullptr) == 1;
  }
  void update(const void* data, std::size_t length) {
    ok_ = ok_ && EVP_DigestUpdate(context_.get(), data, length) == 1;
  }
  Result<std::array<std::uint8_t, 64>> finish() {
    std::array<std::uint8_t, 64> digest{};
    unsigned int length = 0;
    ok_ = ok_ && EVP_DigestFinal_ex(context_.get(), digest.data(), &length) == 1 && length == 64;
    if (!ok_) return fail("BLAKE2b-512 is not available");
    return digest;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> context_;
  bool ok_ = false;
};

// The message is whatever was signed, either the content itself or its digest; the caller has
// already chosen.
Status verify_signed(const MinisignPublicKey& key, const MinisignSignature& signature,
                     const void* message, std::size_t length) {
  if (!ed25519_verify(key.key, signature.signature.data(), message, length)) {
    return fail("the signature does not match the file");
  }
  // The global signature covers the 64 signature bytes followed by the trusted comment, in that
  // order. This ties the comment to this one signature, so a comment taken from another release
  // fails here.
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (!ed25519_verify(key.key, signature.global_signature.data(), global.data(), global.size())) {
    return fail("the trusted comment's signature does not match");
  }
  return {};
}

// A matching id proves nothing by itself. It only gives a clearer error than a failed signature
// check, and spares reading the file when the key is the wrong one.
Status check_key_id(const MinisignPublicKey& key, const MinisignSignature& signature) {
  if (key.key_id != signature.key_id) return fail("the signature was made with another key");
  return {};
}

Result<std::string> decoded_text(std::string_view base64, std::string_view what) {
  auto bytes = base64_decode(base64);
  if (!bytes) return fail(std::string(what) + " is not Base64");
  return std::move(*bytes);
}

}  // namespace

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view file_text) {
  const auto lines = lines_of(file_text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted)) {
    return fail("a public key is a comment line and a key line");
  }
  // 42 bytes are 2 for the algorithm, 8 for the key id from offset 2 and 32 for the key from
  // offset 10. This size check is what keeps the copies below in range.
  const auto bytes = base64_decode(lines[1]);
  if (!bytes || bytes->size() != 42) return fail("the key line is not a minisign key");
  if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd') return fail("the key is not an Ed25519 key");
  MinisignPublicKey key;
  copy_into(key.key_id, *bytes, 2);
  copy_into(key.key, *bytes, 10);
  return key;
}

Result<MinisignPublicKey> decode_minisign_public_key(std::string_view base64) {
  auto text = decoded_text(base64, "the public key");
  if (!text) return fail(text.error());
  return parse_minisign_public_key(*text);
}

Result<MinisignSignature> parse_minisign_signature(std::string_view file_text) {
  const auto lines = lines_of(file_text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return fail(
        "a signature is a comment line, a signature line, a trusted comment line and a "
        "global signature line");
  }
  const auto bytes = base64_decode(lines[1]);
  // 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature.
  if (!bytes || bytes->size() != 74) return fail("the signature line is not a minisign signature");
  MinisignSignature signature;
  // The case of the second letter matters: "ED" signs the BLAKE2b-512 digest, while "Ed" signs the
  // content itself. Confusing them would make genuine signatures fail.
  if ((*bytes)[0] == 'E' && (*bytes)[1] == 'D') {
    signature.prehashed = true;
  } else if (!((*bytes)[0] == 'E' && (*bytes)[1] == 'd')) {
    return fail("the signature algorithm is unknown");
  }
  copy_into(signature.key_id, *bytes, 2);
  copy_into(signature.signature, *bytes, 10);
  // Kept without its prefix, because the global signature is computed over the text after it.
  signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  const auto global = base64_decode(lines[3]);
  if (!global || global->size() != 64) return fail("the global signature line is not a signature");
  copy_into(signature.global_signature, *global, 0);
  return signature;
}

Result<MinisignSignature> decode_minisign_signature(std::string_view base64) {
  auto text = decoded_text(base64, "the signature");
  if (!text) return fail(text.error());
  return parse_minisign_signature(*text);
}

Status verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                       std::string_view data) {
  if (auto same = check_key_id(key, signature); !same) return same;
  if (!signature.prehashed) return verify_signed(key, signature, data.data(), data.size());
  Blake2b512 hash;
  hash.update(data.data(), data.size());
  auto digest = hash.finish();
  if (!digest) return fail(digest.error());
  return verify_signed(key, signature, digest->data(), digest->size());
}

Status verify_minisign_file(const MinisignPublicKey& key, const MinisignSignature& signature,
                            const std::filesystem::path& file) {
  const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return fail("the file cannot be read");
  return verify_minisign_fd(key, signature, fd.get());
}

// The descriptor stays open and belongs to the caller, who can go on to use the very file that was
// verified.
Status verify_minisign_fd(const MinisignPublicKey& key, const MinisignSignature& signature,
                          int fd) {
  if (auto same = check_key_id(key, signature); !same) return same;
  // One 64 KiB buffer serves all reads, so memory use for a prehashed signature does not grow with
  // the file.
  std::vector<char> buffer(1 << 16);
  // Reads the whole file from its start through this descriptor, whatever its offset was.
  const auto read_all = [&](const std::function<void(const char*, std::size_t)>& take) {
    // pread takes its own offset and leaves the descriptor's position alone. An interrupted call
    // is repeated at the same offset, and a short read only advances by the bytes it got; zero
    // bytes mean the end of the file.
    for (off_t offset = 0;;) {
      const auto got = ::pread(fd, buffer.data(), buffer.size(), offset);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      if (got == 0) return true;
      take(buffer.data(), static_cast<std::size_t>(got));
      offset += got;
    }
  };
  if (!signature.prehashed) {
    // Signatures of this older form cover the whole file at once.
    std::string data;
    if (!read_all([&](const char* chunk, std::size_t length) { data.append(chunk, length); })) {
      return fail("the file cannot be read");
    }
    return verify_signed(key, signature, data.data(), data.size());
  }
  Blake2b512 hash;
  if (!read_all([&](const char* chunk, std::size_t length) { hash.update(chunk, length); })) {
    return fail("the file cannot be read");
  }
  auto digest = hash.finish();
  if (!digest) return fail(digest.error());
  return verify_signed(key, signature, digest->data(), digest->size());
}

}  // namespace fw
