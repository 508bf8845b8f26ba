// The script every page gets at document start, run in a real JavaScript engine: it must stay
// valid whatever a label or a setting holds, and the settings it defines must be out of reach of
// page scripts.
#include "../src/bridge_script.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

#include "fw/gobject.h"

namespace {

using nlohmann::json;

// A bare engine with `window` as the global object, as in a page.
class PageEngine {
 public:
  PageEngine() : context_(fw::adopt(jsc_context_new())) { run("var window = globalThis;"); }

  // The script's completion value as JSON, or "throws: <message>".
  std::string run(const std::string& code) {
    auto value = fw::adopt(
        jsc_context_evaluate(context_.get(), code.c_str(), static_cast<gssize>(code.size())));
    if (auto* exception = jsc_context_get_exception(context_.get())) {
      std::string message = std::string("throws: ") + jsc_exception_get_name(exception) + ": " +
                            jsc_exception_get_message(exception);
      jsc_context_clear_exception(context_.get());
      return message;
    }
    if (jsc_value_is_undefined(value.get())) return "undefined";
    fw::GCharPtr text(jsc_value_to_json(value.get(), 0));
    return text ? text.get() : "null";
  }

 private:
  fw::GObjectPtr<JSCContext> context_;
};

// Values that end or bend a JavaScript literal when pasted in raw.
const json kAwkwardSettings = {
    {"QUOTES", "a \"b\" 'c' `d` ${e}"},
    {"BACKSLASH", "C:\\tools\\"},
    {"LINE_SEPARATORS", "a\u2028b\u2029c\nd"},
    {"SCRIPT_END", "</script><script>alert(1)</script>"},
    {"NON_ASCII", "caf\u00e9 \u65e5\u672c \U0001F600"},
    {"NESTED", {{"list", {"x", 1, true, nullptr}}, {"inner", {{"key", "value"}}}}},
};

TEST(BridgeScript, StaysValidAsciiJavaScriptWhateverItCarries) {
  const std::string script =
      fw::bridge_script("label \"x\"\u2028</script>", "0123abcd", kAwkwardSettings);
  for (const unsigned char c : script) ASSERT_LT(c, 0x80) << "non-ASCII byte in the script";
  PageEngine page;
  EXPECT_EQ(page.run(script), "undefined");
  EXPECT_EQ(json::parse(page.run("window.__FW_PAGE_SETTINGS__")), kAwkwardSettings);
}

TEST(BridgeScript, PageScriptsCannotChangeTheSettings) {
  PageEngine page;
  ASSERT_EQ(page.run(fw::bridge_script("tray", "t", kAwkwardSettings)), "undefined");
  const auto settings = "window.__FW_PAGE_SETTINGS__";
  struct Case {
    const char* attempt;
    const char* expected;  // the start of the outcome; engines word their errors differently
  };
  const Case cases[] = {
      {"Object.isFrozen(window.__FW_PAGE_SETTINGS__)", "true"},
      {"Object.isFrozen(window.__FW_PAGE_SETTINGS__.NESTED.list)", "true"},
      {"Object.isFrozen(window.__FW_PAGE_SETTINGS__.NESTED.inner)", "true"},
      {"(() => { 'use strict'; window.__FW_PAGE_SETTINGS__.QUOTES = 'x'; })()",
       "throws: TypeError"},
      {"(() => { 'use strict'; window.__FW_PAGE_SETTINGS__.ADDED = 'x'; })()", "throws: TypeError"},
      {"(() => { 'use strict'; window.__FW_PAGE_SETTINGS__.NESTED.inner.key = 'x'; })()",
       "throws: TypeError"},
      {"(() => { 'use strict'; window.__FW_PAGE_SETTINGS__ = {}; })()", "throws: TypeError"},
      {"delete window.__FW_PAGE_SETTINGS__", "false"},
      {"Object.defineProperty(window, '__FW_PAGE_SETTINGS__', {value: {}})", "throws: TypeError"},
      {"(({writable, enumerable, configurable}) => [writable, enumerable, configurable].join())"
       "(Object.getOwnPropertyDescriptor(window, '__FW_PAGE_SETTINGS__'))",
       R"("false,false,false")"},
  };
  for (const auto& c : cases) {
    const auto outcome = page.run(c.attempt);
    EXPECT_TRUE(outcome.starts_with(c.expected)) << c.attempt << " gave " << outcome;
  }
  EXPECT_EQ(json::parse(page.run(settings)), kAwkwardSettings);
}

TEST(BridgeScript, SettingsAreDefinedOnceAndAlwaysAnObject) {
  struct Case {
    const char* what;
    json given;
    json seen;
  };
  const Case cases[] = {
      {"no settings", json::object(), json::object()},
      {"not an object", json::array({"SUPABASE_URL"}), json::object()},
      {"null", nullptr, json::object()},
      {"flat", {{"A", "1"}}, {{"A", "1"}}},
  };
  for (const auto& c : cases) {
    PageEngine page;
    ASSERT_EQ(page.run(fw::bridge_script("w", "t", c.given)), "undefined") << c.what;
    EXPECT_EQ(json::parse(page.run("window.__FW_PAGE_SETTINGS__")), c.seen) << c.what;
    // Injected again into the same document (a second user script): the first values stay.
    ASSERT_EQ(page.run(fw::bridge_script("w", "t", {{"A", "other"}})), "undefined") << c.what;
    EXPECT_EQ(json::parse(page.run("window.__FW_PAGE_SETTINGS__")), c.seen) << c.what;
  }
}

}  // namespace
