/*
 * Checks how the JSON options with which a page asks for a window become window options, or an
 * error text. Each case goes through one function, which takes the options and the application's
 * origin and returns a result. The tests cover the mapping of names, the defaults for what is left
 * out, which addresses count as the application's own pages, and the refusals. The last test fixes
 * the event names that are built from a window's label.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fw/plugins/webview_plugin.h"

namespace {

using nlohmann::json;
// Passed to each call as the application's own origin. An absolute address is accepted only if it
// lies under it, as the cases further down show.
constexpr const char* kOrigin = "vtl://localhost";

TEST(WebviewOptions, PageOptionsOfTheWindowOpenerMapOntoWindowOptions) {
  // The options every page-opened window is created with, plus those of the tool window.
  const auto options =
      fw::page_window_options(json{{"label", "app"},
                                   {"url", "/app.html?media=video&action=compress"},
                                   {"title", "Example"},
                                   {"transparent", true},
                                   {"titleBarStyle", "overlay"},
                                   {"visible", false},
                                   {"hiddenTitle", true},
                                   {"width", 915},
                                   {"height", 520},
                                   {"minWidth", 915},
                                   {"minHeight", 400},
                                   {"resizable", true},
                                   {"decorations", false},
                                   {"alwaysOnTop", true},
                                   {"skipTaskbar", true},
                                   {"center", true},
                                   {"focus", false}},
                              kOrigin);
  ASSERT_TRUE(options) << options.error();
  EXPECT_EQ(options->label, "app");
  EXPECT_EQ(options->url, "/app.html?media=video&action=compress");
  EXPECT_EQ(options->title, "Example");
  EXPECT_TRUE(options->transparent);
  EXPECT_FALSE(options->visible);
  EXPECT_EQ(options->width, 915);
  EXPECT_EQ(options->height, 520);
  EXPECT_EQ(options->min_width, 915);
  EXPECT_EQ(options->min_height, 400);
  EXPECT_FALSE(options->decorations);
  EXPECT_TRUE(options->always_on_top);
  EXPECT_TRUE(options->skip_taskbar);
  EXPECT_TRUE(options->center);
  EXPECT_FALSE(options->focus);
  // Comes from the `overlay` style. It is separate from `decorations`, which is false in this
  // request.
  EXPECT_TRUE(options->page_title_bar);
  // Nothing a page sends makes a window that the loop creates at start.
  EXPECT_FALSE(options->effect_radius);
}

// Only a label and an address are given, so the other fields must come from the defaults.
TEST(WebviewOptions, UnsetOptionsKeepTheWindowDefaults) {
  const auto options = fw::page_window_options(
      json{{"label", "settings"}, {"url", "settings.html?tab=General"}}, kOrigin);
  ASSERT_TRUE(options) << options.error();
  // A default-constructed value is the yardstick, so the test still holds when a default is
  // changed.
  const fw::WindowOptions defaults;
  EXPECT_EQ(options->width, defaults.width);
  EXPECT_EQ(options->height, defaults.height);
  EXPECT_EQ(options->visible, defaults.visible);
  EXPECT_EQ(options->decorations, defaults.decorations);
  EXPECT_EQ(options->closable, defaults.closable);
  // The minimum width is optional and stays empty, which differs from a minimum of zero.
  EXPECT_FALSE(options->min_width);
  EXPECT_FALSE(options->page_title_bar);
}

TEST(WebviewOptions, EveryTitleBarStyleButVisibleLeavesTheTitleBarToThePage) {
  for (const auto& [style, page] : std::vector<std::pair<std::string, bool>>{
           {"visible", false}, {"overlay", true}, {"transparent", true}}) {
    const auto options = fw::page_window_options(
        json{{"label", "settings"}, {"url", "settings.html"}, {"titleBarStyle", style}}, kOrigin);
    ASSERT_TRUE(options) << options.error();
    EXPECT_EQ(options->page_title_bar, page) << style;
  }
}

TEST(WebviewOptions, OnlyTheApplicationsOwnPagesMayBeOpened) {
  // A relative page may carry colons and slashes in its query or fragment, as in `app.html#a:b`,
  // so looking for a scheme must stop before those parts. An address that starts with two slashes
  // names another host and is refused. An origin must match as a whole: a longer host that merely
  // begins with it fails, and so does the bare origin, which names no page.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"app.html", true},
      {"/app.html?media=image", true},
      {"settings.html?tab=General", true},
      {"app.html?next=https://example.test/", true},
      {"app.html#a:b", true},
      {"vtl://localhost/onboarding.html", true},
      {"https://example.test/app.html", false},
      {"http://localhost:5173/app.html", false},
      {"//example.test/app.html", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<script>1</script>", false},
      {"file:///etc/passwd", false},
      {"about:blank", false},
      {"vtlasset://localhost/%2Fhome%2Fu%2Fx.html", false},
      {"vtl://localhost.example.test/app.html", false},
      {"vtl://localhost", false},
      {"", false},
  };
  for (const auto& [url, allowed] : cases) {
    const auto options = fw::page_window_options(json{{"label", "app"}, {"url", url}}, kOrigin);
    EXPECT_EQ(options.has_value(), allowed) << '"' << url << '"';
    // The expectation above does not stop the test, so the error is read only when the call really
    // failed.
    if (!allowed && !options) {
      EXPECT_EQ(options.error(), "window `app`: `" + url + "` is not a page of the application");
    }
  }
}

TEST(WebviewOptions, RefusesWhatTheWindowCannotBe) {
  const json base = {{"label", "app"}, {"url", "app.html"}};
  // Copies the valid base and changes or adds one option, so each refusal has a single cause. The
  // base itself is left as it was for the next case.
  const auto with = [&](const char* key, json value) {
    auto options = base;
    options[key] = std::move(value);
    return options;
  };
  // Unknown names are refused and not skipped, so the misspelled `widht` gives an error where it
  // could have left the default width in place. `effectRadius` is refused in the same way,
  // although the window options have such a field: a page can't set it. A wrong value is quoted as
  // JSON, which is why the text style appears in quotes and the number 1 does not.
  const std::vector<std::pair<json, std::string>> cases = {
      {with("titleBarStyle", "unified"),
       "window option `titleBarStyle`: unknown style \"unified\""},
      {with("titleBarStyle", 1), "window option `titleBarStyle`: unknown style 1"},
      {with("hiddenTitle", "yes"), "window option `hiddenTitle`: not a boolean"},
      {with("create", true), "unknown window option `create`"},
      {with("effectRadius", 10), "unknown window option `effectRadius`"},
      {with("widht", 10), "unknown window option `widht`"},
      {with("width", 0), "window `app` needs a positive size"},
      {with("label", ""), "a window needs a label"},
      {with("label", "app window"),
       "window label `app window` may only hold letters, digits and the characters - / : _"},
      {with("label", "app\");alert(1);//"),
       "window label `app\");alert(1);//` may only hold letters, digits and the characters - / : "
       "_"},
      {json::array(), "window options must be an object"},
  };
  for (const auto& [options, error] : cases) {
    const auto parsed = fw::page_window_options(options, kOrigin);
    ASSERT_FALSE(parsed) << options.dump();
    EXPECT_EQ(parsed.error(), error) << options.dump();
  }
  // Labels of the configuration's own kind pass.
  for (const char* label : {"app", "tray", "report-2", "a/b:c_d", "automation-1"}) {
    // These labels use the four permitted marks, with letters and digits around them, and each
    // must pass with the other options unchanged.
    EXPECT_TRUE(fw::page_window_options(with("label", label), kOrigin)) << label;
  }
}

// The label is the last part of the event name, so each window has its own pair of events.
TEST(WebviewOptions, EventsNameTheirWindow) {
  EXPECT_EQ(fw::webview_created_event("app"), "fw:webview-created:app");
  EXPECT_EQ(fw::webview_error_event("app"), "fw:webview-error:app");
}

}  // namespace
