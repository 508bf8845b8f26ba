/*
 * Checks the base64 codec in both directions with one table. A text that decodes must give the
 * listed bytes and encode back to exactly itself; the other texts, with wrong padding, foreign
 * characters or whitespace, must decode to nothing.
 */
#include "fw/base64.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace fw {
namespace {

TEST(Base64, DecodesOnlyCanonicalPaddedTextAndEncodesItBack) {
  const struct {
    std::string_view text;
    // nullopt marks a text that must be refused. The empty text is not such a case: it decodes to
    // an empty string, which has a value.
    std::optional<std::string> bytes;
  } cases[] = {
      {"", ""},
      {"YQ==", "a"},
      {"YWI=", "ab"},
      {"YWJj", "abc"},
      {"+/+/", "\xfb\xff\xbf"},
      {"YQ", std::nullopt},
      {"YQ=", std::nullopt},
      {"Y===", std::nullopt},
      {"YQ==YQ==", std::nullopt},
      {"Y=Q=", std::nullopt},
      {"YW J", std::nullopt},
      {"YWJ\n", std::nullopt},
      {"-_-_", std::nullopt},
  };
  for (const auto& c : cases) {
    auto bytes = base64_decode(c.text);
    ASSERT_EQ(bytes.has_value(), c.bytes.has_value()) << c.text;
    if (bytes) {
      EXPECT_EQ(*bytes, *c.bytes) << c.text;
      EXPECT_EQ(base64_encode(*bytes), c.text) << "encoding gives the same text back";
    }
  }
}

}  // namespace
}  // namespace fw
