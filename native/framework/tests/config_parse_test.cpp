/*
 * Checks the two parsers that turn configured text into typed values: version numbers and window
 * options. Both return a result that holds either the value or an error, and the tests cover
 * accepted input as well as the refusals and their wording.
 */
#include <gtest/gtest.h>

#include "fw/context.h"
#include "fw/window_options.h"

namespace fw {
namespace {

TEST(SemVer, ParsesAndRefuses) {
  auto version = parse_semver("0.0.319");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->text, "0.0.319");
  EXPECT_EQ(version->major, 0u);
  EXPECT_EQ(version->minor, 0u);
  EXPECT_EQ(version->patch, 319u);
  // Exactly three plain numbers are accepted: a missing or fourth part, a leading zero as in "01",
  // a letter, a trailing space and a sign are all refused.
  for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3 ", "-1.2.3"}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
}

TEST(WindowOptions, ReadsEveryAttributeAndRefusesUnknownKeys) {
  auto options = parse_window_options(nlohmann::json::parse(R"({
    "label": "tray", "url": "tray.html", "title": "T", "width": 290, "height": 600,
    "minWidth": 290, "visible": false, "closable": false, "decorations": false,
    "transparent": true, "visibleOnAllWorkspaces": true, "skipTaskbar": false,
    "alwaysOnTop": true, "effectRadius": 10 })"));
  ASSERT_TRUE(options) << options.error();
  EXPECT_EQ(options->min_width, 290);
  EXPECT_FALSE(options->min_height);  // no minimum height unless given
  EXPECT_FALSE(options->visible);
  EXPECT_FALSE(options->closable);
  EXPECT_TRUE(options->always_on_top);
  EXPECT_EQ(options->effect_radius, 10);

  struct Bad {
    const char* json;
    const char* error;
  };
  // A misspelt key is an error that names it, so a typo cannot silently leave a window with its
  // default. Zero is refused as a size.
  for (const auto& bad : {
           Bad{R"({"label": "x", "widht": 3})", "unknown window option `widht`"},
           Bad{R"({"width": 3})", "a window needs a label"},
           Bad{R"({"label": "x", "width": 0})", "window `x` needs a positive size"},
       }) {
    auto parsed = parse_window_options(nlohmann::json::parse(bad.json));
    ASSERT_FALSE(parsed) << bad.json;
    EXPECT_EQ(parsed.error(), bad.error);
  }
  auto mistyped = parse_window_options(nlohmann::json::parse(R"({"label": "x", "width": "9"})"));
  ASSERT_FALSE(mistyped);
  // Just the start is compared: the message must name the option, and the rest of its wording is
  // free.
  EXPECT_TRUE(mistyped.error().starts_with("window option `width`")) << mistyped.error();
}

}  // namespace
}  // namespace fw
