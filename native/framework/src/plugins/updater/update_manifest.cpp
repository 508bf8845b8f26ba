/*
 * Decides whether an update manifest offers a release newer than the running version.
 * evaluate_manifest takes the version from the JSON, parses it by the semantic versioning rules,
 * validates the optional notes and date, and picks the url and signature either from the top level
 * or from the entry for the target platform. The result is an error for a malformed manifest, an
 * empty optional when there is nothing newer, or a filled Release. The date and version parsers
 * work on string views and share small helpers that consume text from the front.
 */
#include "fw/plugins/update_manifest.h"

#include <fmt/format.h>

#include <charconv>

namespace fw {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Empty parts are refused, which is how "1.0.0-" and "1.0.0-a..b" fail after splitting.
bool is_identifier(std::string_view part) {
  if (part.empty()) return false;
  for (char c : part) {
    if (!is_digit(c) && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && c != '-') {
      return false;
    }
  }
  return true;
}

bool is_number(std::string_view part) {
  if (part.empty()) return false;
  for (char c : part) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// Gives at least one part, even for empty text, and keeps empty parts: "1..2" becomes "1", "" and
// "2". Callers rely on this to notice doubled or trailing separators.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// Takes `count` digits from the front of `text` into `value`.
bool take_digits(std::string_view& text, std::size_t count, int& value) {
  // On failure the text is left untouched, though value may already have been overwritten.
  if (text.size() < count) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!is_digit(text[i])) return false;
    value = value * 10 + (text[i] - '0');
  }
  text.remove_prefix(count);
  return true;
}

// Consumes only on a match, so callers can try alternatives in a row, such as 'Z', then 'z', then
// an offset sign.
bool take(std::string_view& text, char expected) {
  if (text.empty() || text.front() != expected) return false;
  text.remove_prefix(1);
  return true;
}

// The month must already be known to be 1 to 12, as it indexes the table. Century years are leap
// only when divisible by 400: 2000 has 29 days in February, 1900 has 28.
int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// A value of another type is treated like a missing one, so callers report both with the same
// error.
std::optional<std::string> optional_text(const nlohmann::json& manifest, const char* name) {
  const auto found = manifest.find(name);
  if (found == manifest.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::string field_missing(std::string_view field) {
  return fmt::format("the `{}` field was not set on the updater response", field);
}

}  // namespace

Result<ReleaseVersion> parse_release_version(std::string_view text) {
  ReleaseVersion version;
  version.text = std::string(text);
  const auto invalid = [&] { return fail(fmt::format("invalid version `{}`", text)); };
  // Build metadata is cut off before looking for '-', since it may itself contain one: "1.0.0+a-b"
  // has no pre-release. It is checked for form and stays in version.text, but is not stored for
  // comparison.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto part : split(text.substr(plus + 1), '.')) {
      if (!is_identifier(part)) return invalid();
    }
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    for (auto part : split(text.substr(dash + 1), '.')) {
      // Numeric identifiers may not have leading zeros: "rc.0" passes and "rc.01" fails, while
      // "01a" passes because it is not a number. compare_versions depends on this when it ranks
      // numbers by length.
      if (!is_identifier(part) || (is_number(part) && part.size() > 1 && part[0] == '0')) {
        return invalid();
      }
      version.prerelease.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  const auto numbers = split(text, '.');
  if (numbers.size() != 3) return invalid();
  std::uint64_t* targets[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto part = numbers[i];
    if (!is_number(part) || (part.size() > 1 && part[0] == '0')) return invalid();
    // from_chars reports a number too large for 64 bits as an error, so an oversized component
    // makes the version invalid and does not wrap around.
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), *targets[i]);
    if (error != std::errc{} || end != part.data() + part.size()) return invalid();
  }
  return version;
}

// Returns -1, 0 or 1. Build metadata plays no part, so "1.2.0+a" and "1.2.0+b" compare as equal.
int compare_versions(const ReleaseVersion& left, const ReleaseVersion& right) {
  const auto order = [](auto a, auto b) { return a < b ? -1 : (a > b ? 1 : 0); };
  if (int c = order(left.major, right.major)) return c;
  if (int c = order(left.minor, right.minor)) return c;
  if (int c = order(left.patch, right.patch)) return c;
  // A version without pre-release identifiers ranks above any of its pre-releases.
  if (left.prerelease.empty() != right.prerelease.empty()) return left.prerelease.empty() ? 1 : -1;
  if (left.prerelease.empty()) return 0;
  const auto common = std::min(left.prerelease.size(), right.prerelease.size());
  for (std::size_t i = 0; i < common; ++i) {
    const auto& a = left.prerelease[i];
    const auto& b = right.prerelease[i];
    const bool a_number = is_number(a);
    const bool b_number = is_number(b);
    if (a_number && b_number) {
      // Comparing as text avoids any overflow on long numbers. For "rc.2" against "rc.10", the
      // first parts tie, then one digit against two ranks 2 below 10; equal lengths fall through
      // to a plain text comparison.
      if (int c = order(a.size(), b.size())) return c;  // no leading zeros: longer is larger
      if (int c = order(a, b)) return c;
    } else if (a_number != b_number) {
      return a_number ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
    } else if (int c = order(a, b)) {
      return c;
    }
  }
  // With all shared identifiers equal, the longer list ranks higher: "1.0.0-rc" comes before
  // "1.0.0-rc.1".
  return order(left.prerelease.size(), right.prerelease.size());
}

// Returns the reason the text is refused, or nothing when it is valid. It works strictly from left
// to right, so the reason names the first fault met.
std::optional<std::string> rfc3339_fault(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  auto rest = text;
  if (!take_digits(rest, 4, year) || !take(rest, '-') || !take_digits(rest, 2, month) ||
      !take(rest, '-') || !take_digits(rest, 2, day)) {
    return "expected a date of the form YYYY-MM-DD";
  }
  // Must come before the day check, which uses the month as a table index. "2023-02-29" gets past
  // here and then fails as a day out of range.
  if (month < 1 || month > 12) return "month out of range";
  if (day < 1 || day > days_in_month(year, month)) return "day out of range";
  if (!take(rest, 'T') && !take(rest, 't')) return "expected `T` between the date and the time";
  if (!take_digits(rest, 2, hour) || !take(rest, ':') || !take_digits(rest, 2, minute) ||
      !take(rest, ':') || !take_digits(rest, 2, second)) {
    return "expected a time of the form HH:MM:SS";
  }
  // 60 is a leap second.
  if (hour > 23 || minute > 59 || second > 60) return "time out of range";
  // The fraction may have any number of digits but needs at least one, so "12:00:00.Z" is refused.
  if (take(rest, '.')) {
    if (rest.empty() || !is_digit(rest.front())) return "expected digits after the decimal point";
    while (!rest.empty() && is_digit(rest.front())) rest.remove_prefix(1);
  }
  if (take(rest, 'Z') || take(rest, 'z')) {
    // UTC
  } else if (take(rest, '+') || take(rest, '-')) {
    int offset_hour = 0, offset_minute = 0;
    if (!take_digits(rest, 2, offset_hour) || !take(rest, ':') ||
        !take_digits(rest, 2, offset_minute)) {
      return "expected a time zone offset of the form +HH:MM";
    }
    if (offset_hour > 23 || offset_minute > 59) return "time zone offset out of range";
  } else {
    return "expected a time zone (`Z` or an offset)";
  }
  // Without this check, a valid timestamp followed by other text would be accepted.
  if (!rest.empty()) return "unexpected characters after the time zone";
  return std::nullopt;
}

// Chosen at compile time from the architecture the program is built for, not from the machine it
// runs on. The names serve as keys in the manifest's `platforms` object.
std::string_view update_target() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#else
  return "linux-unknown";
#endif
}

Result<std::optional<Release>> evaluate_manifest(const nlohmann::json& manifest,
                                                 const ReleaseVersion& current,
                                                 std::string_view target) {
  if (!manifest.is_object()) return fail(kInvalidReleaseJson);
  // `name` is consulted only when `version` is missing or not a string. A `version` that is a
  // string but does not parse fails without trying `name`.
  auto version_text = optional_text(manifest, "version");
  if (!version_text) version_text = optional_text(manifest, "name");
  if (!version_text) return fail(kInvalidReleaseJson);
  // Strips every leading 'v', so "v1.2.0" is read as "1.2.0", and release.version holds the text
  // without it.
  std::string_view bare = *version_text;
  while (bare.starts_with('v')) bare.remove_prefix(1);
  auto version = parse_release_version(bare);
  if (!version) return fail(kInvalidReleaseJson);

  Release release;
  release.version = version->text;
  release.raw = manifest;
  // An explicit null counts as absent, here and for `pub_date`, but any other non-string value
  // makes the whole manifest an error.
  if (const auto notes = manifest.find("notes"); notes != manifest.end() && !notes->is_null()) {
    if (!notes->is_string()) return fail(kInvalidReleaseJson);
    release.notes = notes->get<std::string>();
  }
  if (const auto date = manifest.find("pub_date"); date != manifest.end() && !date->is_null()) {
    if (!date->is_string()) return fail("invalid value for `pub_date`: not a text");
    const auto& text = date->get_ref<const std::string&>();
    if (auto fault = rfc3339_fault(text)) return fail("invalid value for `pub_date`: " + *fault);
    release.pub_date = text;
  }

  const auto platforms = manifest.find("platforms");
  // A null `platforms` selects the flat form, with `url` and `signature` at the top level. When it
  // is an object, the top-level fields are not used.
  const bool per_platform = platforms != manifest.end() && !platforms->is_null();
  if (per_platform && !platforms->is_object()) return fail(kInvalidReleaseJson);
  // The lambda returns a reference to avoid copying JSON. The placeholder for an unlisted platform
  // is static so that the reference stays valid after the lambda ends.
  const auto& source = [&]() -> const nlohmann::json& {
    if (!per_platform) return manifest;
    static const nlohmann::json kNone;
    const auto entry = platforms->find(std::string(target));
    return entry == platforms->end() ? kNone : *entry;
  }();
  // A flat manifest must have both fields even when its version is not newer. For a per-platform
  // one, a missing entry or field is reported only after the version check, so a release that
  // lacks this platform is no error unless it would be an update.
  if (!per_platform) {
    if (!optional_text(manifest, "url")) return fail(field_missing("url"));
    if (!optional_text(manifest, "signature")) return fail(field_missing("signature"));
  }

  // Equal and older versions both mean no update, so a manifest cannot cause a downgrade through
  // this function.
  if (compare_versions(*version, current) <= 0) return std::optional<Release>();

  // Covers an unlisted platform, through the null placeholder, as well as an entry that is not an
  // object.
  if (per_platform && !source.is_object()) {
    return fail(
        fmt::format("the platform `{}` was not found in the `platforms` of the updater "
                    "response",
                    target));
  }
  auto url = optional_text(source, "url");
  if (!url) return fail(field_missing("url"));
  auto signature = optional_text(source, "signature");
  if (!signature) return fail(field_missing("signature"));
  release.url = std::move(*url);
  release.signature = std::move(*signature);
  return std::optional<Release>(std::move(release));
}

}  // namespace fw
