#pragma once
// The update manifest a release publishes, and the decision whether it offers an update.
//
// Members: `version` (or `name`; leading "v"s ignored), optional `notes`, optional `pub_date`
// (RFC 3339), and either `platforms` {target: {url, signature}} or a top-level `url` and
// `signature` used for every target.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/result.h"

namespace fw {

inline constexpr const char* kInvalidReleaseJson =
    "Could not fetch a valid release JSON from the remote";

// A semantic version with its pre-release identifiers; build metadata is kept out of ordering.
struct ReleaseVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;
  std::string text;  // as parsed, without leading "v"s
};

Result<ReleaseVersion> parse_release_version(std::string_view text);
// Semantic-version precedence: negative, zero or positive.
int compare_versions(const ReleaseVersion& left, const ReleaseVersion& right);

// Empty on a valid RFC 3339 date-time; otherwise what is wrong with it.
std::optional<std::string> rfc3339_fault(std::string_view text);

// The target key of the running build, such as "linux-x86_64".
std::string_view update_target();

struct Release {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;
  nlohmann::json raw;  // the manifest as received
};

// Nothing when the manifest's version is not greater than `current`; otherwise the offer for
// `target`. Fails with the texts the pages are told: an invalid manifest, a missing `url` or
// `signature`, a bad `pub_date`, or no entry for `target` (the error names it).
Result<std::optional<Release>> evaluate_manifest(const nlohmann::json& manifest,
                                                 const ReleaseVersion& current,
                                                 std::string_view target);

}  // namespace fw
