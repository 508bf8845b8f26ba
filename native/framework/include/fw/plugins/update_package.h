#pragma once
// What makes an update package acceptable, checked when it is downloaded and again right before
// it is applied: its minisign signature verifies against the program's key, and the version
// named in the signature's trusted comment (signed data, unlike the manifest) is newer than the
// running one.
//
// The release process signs each package with a trusted comment that holds the field
// "version:<semantic version>" among its blank-separated fields, for example
// "timestamp:1700000000 file:Vantorel-0.0.320.tar.gz version:0.0.320".
#include <optional>
#include <string>
#include <string_view>

#include "fw/plugins/update_manifest.h"
#include "fw/result.h"

namespace fw {

// The version a trusted comment names.
Result<ReleaseVersion> signed_version(std::string_view trusted_comment);

struct PackageCheck {
  std::optional<std::string> pubkey;   // the key setting: Base64 of a public-key file text
  std::string signature;               // Base64 of a signature file text
  ReleaseVersion current;              // the running program's version
  std::optional<std::string> offered;  // the version a manifest offered, when there was one
};

// Verifies the whole file behind `fd` and answers the version its signature names.
Result<ReleaseVersion> verify_update_package(const PackageCheck& check, int fd);

}  // namespace fw
