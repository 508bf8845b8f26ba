/*
 * Parses exactly three dot-separated decimal numbers and keeps the given text beside them;
 * anything left after the third, as in "1.2.3-beta", is refused.
 */
#include <fmt/format.h>

#include <charconv>

#include "fw/context.h"

namespace fw {

Result<SemVer> parse_semver(std::string_view text) {
  SemVer version;
  version.text = std::string(text);
  unsigned* parts[] = {&version.major, &version.minor, &version.patch};
  const char* cursor = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      if (cursor == end || *cursor != '.') return fail(fmt::format("invalid version `{}`", text));
      ++cursor;
    }
    // No leading zeros, as semantic versions require.
    if (cursor != end && *cursor == '0' && cursor + 1 != end && cursor[1] >= '0' &&
        cursor[1] <= '9') {
      return fail(fmt::format("invalid version `{}`: leading zero", text));
    }
    // from_chars accepts no sign or blank here and reports a number too large for unsigned, so
    // "1..2" and "1.+2.3" both fail.
    auto [next, error] = std::from_chars(cursor, end, *parts[i]);
    if (error != std::errc{}) return fail(fmt::format("invalid version `{}`", text));
    cursor = next;
  }
  if (cursor != end) return fail(fmt::format("invalid version `{}`", text));
  return version;
}

}  // namespace fw
