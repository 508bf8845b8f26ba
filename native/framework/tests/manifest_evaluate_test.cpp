/*
 * Checks how an update manifest is turned into an offer, no update, or an error. The evaluation
 * takes the JSON, the current version and a target name; its result holds either an error text or
 * an optional offer, so an empty optional means the manifest was fine but nothing newer is there.
 * The date and version rules it relies on are also tested directly. Error texts are compared in
 * full because pages receive them.
 */
#include <gtest/gtest.h>

#include "fw/plugins/update_manifest.h"

namespace fw {
namespace {

using nlohmann::json;

// For texts known to be valid: `value()` throws on a failed parse, which fails the calling test.
ReleaseVersion version(std::string_view text) {
  return parse_release_version(text).value();
}

// A braced list of pairs that start with a string becomes a JSON object; other lists become
// arrays. The tables below depend on this, for example `{1, 2}` as a `platforms` value that is no
// object.
const json kEntry = {{"url", "https://example.com/pkg-0.0.320.tar.gz"}, {"signature", "c2ln"}};

// A release candidate sorts below its release, so 0.0.319-rc.1 is no update for 0.0.319 while
// 0.0.320-rc.1 is. Leading "v"s are dropped from the offered version too: "vv0.1.0" is offered as
// "0.1.0". Without `platforms`, the top-level `url` and `signature` are used.
TEST(UpdateManifest, OffersOnlyAGreaterVersionForOurTarget) {
  const auto current = version("0.0.319");
  const struct {
    std::string_view name;
    json manifest;
    std::optional<std::string> offered;  // the version offered; nothing: no update
  } cases[] = {
      {"equal version", {{"version", "0.0.319"}, {"platforms", {{"linux-x86_64", kEntry}}}}, {}},
      {"lower version", {{"version", "0.0.318"}, {"platforms", {{"linux-x86_64", kEntry}}}}, {}},
      {"greater version",
       {{"version", "0.0.320"}, {"platforms", {{"linux-x86_64", kEntry}}}},
       "0.0.320"},
      {"leading v",
       {{"version", "v0.0.320"}, {"platforms", {{"linux-x86_64", kEntry}}}},
       "0.0.320"},
      {"several leading v",
       {{"version", "vv0.1.0"}, {"platforms", {{"linux-x86_64", kEntry}}}},
       "0.1.0"},
      {"version under `name`",
       {{"name", "v1.0.0"}, {"platforms", {{"linux-x86_64", kEntry}}}},
       "1.0.0"},
      {"pre-release of the current version",
       {{"version", "0.0.319-rc.1"}, {"url", "u"}, {"signature", "s"}},
       {}},
      {"pre-release of a later version",
       {{"version", "0.0.320-rc.1"}, {"url", "u"}, {"signature", "s"}},
       "0.0.320-rc.1"},
      {"top-level url and signature",
       {{"version", "0.0.320"}, {"url", "u"}, {"signature", "s"}},
       "0.0.320"},
      // Not greater: the missing target does not matter.
      {"equal version, other targets only",
       {{"version", "0.0.319"}, {"platforms", {{"darwin-x86_64", kEntry}}}},
       {}},
  };
  for (const auto& c : cases) {
    auto result = evaluate_manifest(c.manifest, current, "linux-x86_64");
    // An error must not pass for "no update", so success is asserted before looking at whether an
    // offer is present.
    ASSERT_TRUE(result) << c.name << ": " << result.error();
    ASSERT_EQ(result->has_value(), c.offered.has_value()) << c.name;
    if (c.offered) {
      EXPECT_EQ((*result)->version, *c.offered) << c.name;
    }
  }
}

TEST(UpdateManifest, AnOfferCarriesTheEntryOfOurTargetAndTheNotes) {
  const json manifest = {
      {"version", "0.0.320"},
      {"notes", "Faster"},
      {"pub_date", "2025-01-31T14:05:09Z"},
      {"platforms",
       {{"darwin-x86_64", {{"url", "https://example.com/mac"}, {"signature", "mac"}}},
        {"linux-x86_64", {{"url", "https://example.com/linux.tar.gz"}, {"signature", "lin"}}}}}};
  // The first `value()` unwraps the result and the second the optional offer. If either is empty
  // it throws and the test fails.
  auto offer = evaluate_manifest(manifest, version("0.0.319"), "linux-x86_64").value().value();
  EXPECT_EQ(offer.url, "https://example.com/linux.tar.gz");
  EXPECT_EQ(offer.signature, "lin");
  EXPECT_EQ(offer.notes, "Faster");
  EXPECT_EQ(offer.pub_date, "2025-01-31T14:05:09Z");
  // The offer keeps the whole manifest, with the entries for other targets, and not just the part
  // that was chosen.
  EXPECT_EQ(offer.raw, manifest);
}

// The cases also fix the order of the checks. The shape, the version, the date and the top-level
// fields come before the version comparison, so faults there are reported even for an equal
// version. The entry for the target is looked up only for a greater version. The date error is a
// fixed prefix followed by the text from `rfc3339_fault`.
TEST(UpdateManifest, FailsWithTheTextsThePagesAreGiven) {
  const auto current = version("0.0.319");
  const struct {
    std::string_view name;
    json manifest;
    std::string_view error;
  } cases[] = {
      {"not an object", json::array(), "Could not fetch a valid release JSON from the remote"},
      {"no version",
       {{"url", "u"}, {"signature", "s"}},
       "Could not fetch a valid release JSON from the remote"},
      {"version not semantic",
       {{"version", "0.320"}, {"url", "u"}, {"signature", "s"}},
       "Could not fetch a valid release JSON from the remote"},
      {"version with leading zero",
       {{"version", "0.0.0320"}, {"url", "u"}, {"signature", "s"}},
       "Could not fetch a valid release JSON from the remote"},
      {"platforms not an object",
       {{"version", "0.0.320"}, {"platforms", {1, 2}}},
       "Could not fetch a valid release JSON from the remote"},
      // Checked before the versions are compared, so an equal version fails too.
      {"no platforms and no url",
       {{"version", "0.0.319"}, {"signature", "s"}},
       "the `url` field was not set on the updater response"},
      {"no platforms and no signature",
       {{"version", "0.0.320"}, {"url", "u"}},
       "the `signature` field was not set on the updater response"},
      {"bad pub_date",
       {{"version", "0.0.319"}, {"pub_date", "2025-01-31 14:05"}, {"url", "u"}, {"signature", "s"}},
       "invalid value for `pub_date`: expected `T` between the date and the time"},
      {"missing target",
       {{"version", "0.0.320"}, {"platforms", {{"darwin-x86_64", kEntry}}}},
       "the platform `linux-x86_64` was not found in the `platforms` of the updater response"},
      {"target without url",
       {{"version", "0.0.320"}, {"platforms", {{"linux-x86_64", {{"signature", "s"}}}}}},
       "the `url` field was not set on the updater response"},
      {"target without signature",
       {{"version", "0.0.320"}, {"platforms", {{"linux-x86_64", {{"url", "u"}}}}}},
       "the `signature` field was not set on the updater response"},
  };
  for (const auto& c : cases) {
    auto result = evaluate_manifest(c.manifest, current, "linux-x86_64");
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
  }
}

// An empty optional means the date is valid. Lower-case "t" and "z", fractions, and second 60 for
// a leap second are accepted. February 29 passes in 2024 but not in 2025. Where several parts are
// missing the first one is named: "2025-01-31" lacks the time and the zone, and the missing `T` is
// reported.
TEST(UpdateManifest, DatesFollowRfc3339) {
  const struct {
    std::string_view text;
    std::optional<std::string> fault;
  } cases[] = {
      {"2025-01-31T14:05:09Z", {}},
      {"2025-01-31t14:05:09z", {}},
      {"2025-01-31T14:05:09.123456+02:00", {}},
      {"2024-02-29T00:00:00-11:30", {}},
      {"2016-12-31T23:59:60Z", {}},
      {"2025-02-29T00:00:00Z", "day out of range"},
      {"2025-13-01T00:00:00Z", "month out of range"},
      {"2025-1-31T14:05:09Z", "expected a date of the form YYYY-MM-DD"},
      {"2025-01-31", "expected `T` between the date and the time"},
      {"2025-01-31T24:00:00Z", "time out of range"},
      {"2025-01-31T14:05Z", "expected a time of the form HH:MM:SS"},
      {"2025-01-31T14:05:09", "expected a time zone (`Z` or an offset)"},
      {"2025-01-31T14:05:09.Z", "expected digits after the decimal point"},
      {"2025-01-31T14:05:09+0200", "expected a time zone offset of the form +HH:MM"},
      {"2025-01-31T14:05:09Z ", "unexpected characters after the time zone"},
  };
  for (const auto& c : cases) EXPECT_EQ(rfc3339_fault(c.text), c.fault) << c.text;
}

// Numeric parts compare as numbers, so beta.2 is below beta.11, and a numeric part is below a
// textual one, so alpha.1 is below alpha.beta. A shorter pre-release comes before a longer one
// with the same start, and the plain release follows its pre-releases.
TEST(UpdateManifest, VersionsOrderAsSemanticVersions) {
  // Each is lower than the next.
  const std::string_view ascending[] = {
      "0.0.319",      "0.0.320-alpha",  "0.0.320-alpha.1", "0.0.320-alpha.beta",
      "0.0.320-beta", "0.0.320-beta.2", "0.0.320-beta.11", "0.0.320-rc.1",
      "0.0.320",      "0.1.0",          "1.0.0",           "10.0.0"};
  // Compares the 11 neighbouring pairs of the 12 versions; `i + 1` keeps the second index inside
  // the array.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_LT(compare_versions(version(ascending[i]), version(ascending[i + 1])), 0)
        << ascending[i] << " < " << ascending[i + 1];
    // The swapped call must give the opposite sign, or sorting and "is it newer" could disagree
    // depending on argument order.
    EXPECT_GT(compare_versions(version(ascending[i + 1]), version(ascending[i])), 0);
  }
  // Build metadata after "+" has no say in the order, so such a version counts as equal and not as
  // newer.
  EXPECT_EQ(compare_versions(version("1.2.3+build.5"), version("1.2.3")), 0);
  // Refused are a wrong number of parts, leading zeros in a numeric part (also in a pre-release,
  // as in "-01"), empty pre-release parts and text in place of numbers.
  for (auto bad : {"1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b", "a.b.c", ""}) {
    EXPECT_FALSE(parse_release_version(bad)) << bad;
  }
}

}  // namespace
}  // namespace fw
