// The signature and version checks every update package passes before it is staged or applied.
#include "fw/plugins/update_package.h"

#include <fmt/format.h>

#include "fw/plugins/minisign.h"

namespace fw {

// Walks the comment field by field, split at spaces and tabs, and parses what follows "version:"
// in the one field that starts with it. With "timestamp:5 version:1.4.0" the first field is passed
// over and "1.4.0" is parsed. Other fields are ignored; no version, two versions or one that does
// not parse is an error.
Result<ReleaseVersion> signed_version(std::string_view trusted_comment) {
  constexpr std::string_view kField = "version:";
  std::optional<std::string_view> found;
  std::size_t at = 0;
  while (at < trusted_comment.size()) {
    const auto start = trusted_comment.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    auto end = trusted_comment.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = trusted_comment.size();
    const auto field = trusted_comment.substr(start, end - start);
    if (field.starts_with(kField)) {
      // Two versions in one comment leave it open which one was meant.
      if (found) return fail("its signature names more than one version");
      found = field.substr(kField.size());
    }
    at = end;
  }
  if (!found) return fail("its signature names no version");
  auto version = parse_release_version(*found);
  if (!version) return fail("its signature names no valid version: " + version.error());
  return version;
}

// Returns the version named in the signature, not the one the server offered. Both decodes come
// first because the check over the file's bytes needs the key and the signature.
Result<ReleaseVersion> verify_update_package(const PackageCheck& check, int fd) {
  if (!check.pubkey) return fail("the updater has no public key set");
  auto key = decode_minisign_public_key(*check.pubkey);
  if (!key) return fail("the updater's public key is not valid: " + key.error());
  auto signature = decode_minisign_signature(check.signature);
  if (!signature) return fail("the update's signature is not valid: " + signature.error());
  if (auto verified = verify_minisign_fd(*key, *signature, fd); !verified) {
    return fail("the update package failed verification: " + verified.error());
  }
  // Only now is the trusted comment known to come from the key's owner.
  auto version = signed_version(signature->trusted_comment);
  if (!version) return fail("the update package failed verification: " + version.error());
  // An equal version is refused too: 1.4.0 over a running 1.4.0 compares as 0. A correctly signed
  // but older package therefore cannot take the program back.
  if (compare_versions(*version, check.current) <= 0) {
    return fail(
        fmt::format("the update package is version {}, which is not newer than the "
                    "running version {}",
                    version->text, check.current.text));
  }
  if (check.offered) {
    auto offered = parse_release_version(*check.offered);
    // An offered version that does not parse counts as a mismatch, so a malformed offer cannot
    // switch this comparison off.
    if (!offered || compare_versions(*version, *offered) != 0) {
      return fail(fmt::format("the update package is version {}, not the offered version {}",
                              version->text, *check.offered));
    }
  }
  return version;
}

}  // namespace fw
