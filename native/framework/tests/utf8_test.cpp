/*
 * Checks that lossy decoding keeps valid UTF-8 as it is and puts one replacement character for
 * each maximal invalid part.
 */
#include "fw/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fw {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::string text;
};

TEST(LossyUtf8, EachMaximalInvalidSubpartBecomesOneReplacement) {
  // The UTF-8 bytes of U+FFFD.
  const std::string r = "\xEF\xBF\xBD";
  // E2 82 is a sequence cut short, so it gives one replacement. In ED A0 80 the second byte can't
  // follow the first, so each byte gives its own.
  for (const auto& c : std::vector<DecodeCase>{
           {"ascii", "abc", "abc"},
           {"valid_multibyte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
            "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
           {"lone_continuation",
            "a\x80"
            "b",
            "a" + r + "b"},
           {"overlong_lead", "\xC0\xAF", r + r},
           {"truncated_three", "\xE2\x82", r},
           {"truncated_then_ascii", "\xE2\x82z", r + "z"},
           {"surrogate", "\xED\xA0\x80", r + r + r},
           {"above_max", "\xF4\x90\x80\x80", r + r + r + r},
           {"truncated_four", "\xF0\x9F\x98", r},
           {"invalid_lead", "\xFF\xFE", r + r},
       }) {
    EXPECT_EQ(decode_lossy_utf8(c.bytes), c.text) << c.name;
  }
}

}  // namespace
}  // namespace fw
