// What a page that draws its own title bar learns of its window: the desktop's button layout
// and the buttons its window offers, as a frozen global there before any page script runs.
#include "../src/window_frame.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>
#include <vector>

#include "fw/gobject.h"

namespace {

using nlohmann::json;

// Sets the two fields that decide whether there is a frame at all. The others keep their defaults,
// under which the window may be closed, minimized and maximized.
fw::WindowOptions options(bool decorations, bool page_title_bar) {
  fw::WindowOptions made;
  made.decorations = decorations;
  made.page_title_bar = page_title_bar;
  return made;
}

TEST(WindowFrame, ButtonsFollowWhatTheWindowMayDo) {
  struct Case {
    const char* what;
    fw::WindowOptions window;
    json controls;
  };
  // Each variant starts from a window that may do anything and takes rights away, so the missing
  // button has one cause.
  auto fixed = options(true, true);
  fixed.resizable = false;
  auto no_maximize = options(true, true);
  no_maximize.maximizable = false;
  auto stays = options(true, true);
  stays.closable = false;
  stays.minimizable = false;
  const std::vector<Case> cases = {
      {"a window that may do anything", options(true, true), {"close", "minimize", "maximize"}},
      {"a fixed size: no maximize", fixed, {"close", "minimize"}},
      {"not maximizable", no_maximize, {"close", "minimize"}},
      {"neither closable nor minimizable", stays, {"maximize"}},
  };
  for (const auto& c : cases) {
    // The layout is handed through unchanged and does not filter the buttons: it names no
    // maximize, yet the first case still lists it among the controls.
    EXPECT_EQ(fw::window_frame(c.window, "close:minimize"),
              (json{{"layout", "close:minimize"}, {"controls", c.controls}}))
        << c.what;
  }
}

// A frame needs both decorations and a title bar drawn by the page. The three other combinations
// give null.
TEST(WindowFrame, NoneWhereTheWindowManagerDrawsTheTitleBarOrThereIsNoFrame) {
  EXPECT_TRUE(fw::window_frame(options(true, false), "menu:close").is_null());
  EXPECT_TRUE(fw::window_frame(options(false, true), "menu:close").is_null());
  EXPECT_TRUE(fw::window_frame(options(false, false), "menu:close").is_null());
}

// Evaluates code and returns the result as JSON text, the word `undefined`, or the exception
// message behind `throws: `.
std::string run(JSCContext* context, const std::string& code) {
  auto value =
      fw::adopt(jsc_context_evaluate(context, code.c_str(), static_cast<gssize>(code.size())));
  if (auto* exception = jsc_context_get_exception(context)) {
    // The message belongs to the exception, so it is copied before the exception is cleared.
    // Clearing it keeps a later call on the same context from reporting it again.
    std::string message = std::string("throws: ") + jsc_exception_get_message(exception);
    jsc_context_clear_exception(context);
    return message;
  }
  // Handled first because undefined has no JSON form.
  if (jsc_value_is_undefined(value.get())) return "undefined";
  fw::GCharPtr text(jsc_value_to_json(value.get(), 0));
  return text ? text.get() : "null";
}

TEST(WindowFrame, TheGlobalIsFrozenAndSetOnce) {
  auto context = fw::adopt(jsc_context_new());
  // A bare JavaScriptCore context has no `window`, so the name is bound to the global object
  // before the script and the checks use it.
  run(context.get(), "var window = globalThis;");
  // The layout holds a quote, a closing script tag and a line separator, characters that can break
  // out of a script's text. It must come back unchanged.
  const json frame = {{"layout", "a\"b</script>\u2028"}, {"controls", {"close"}}};
  EXPECT_EQ(run(context.get(), fw::window_frame_script(frame)), "undefined");
  // A second run (a script injected twice) changes nothing.
  run(context.get(), fw::window_frame_script(nullptr));
  EXPECT_EQ(json::parse(run(context.get(), "window.__FW_WINDOW_FRAME__")), frame);
  // The attempts change the nested array, a property and the global itself, so freezing only the
  // outer object would not be enough. Each has its own `try`, because a write to a frozen value
  // may throw and must not keep the next one from running.
  run(context.get(),
      "try { window.__FW_WINDOW_FRAME__.controls.push('maximize'); } catch (e) {}"
      "try { window.__FW_WINDOW_FRAME__.layout = 'x'; } catch (e) {}"
      "try { window.__FW_WINDOW_FRAME__ = null; } catch (e) {}");
  EXPECT_EQ(json::parse(run(context.get(), "window.__FW_WINDOW_FRAME__")), frame);
}

TEST(WindowFrame, NullWhereThePageDrawsNoTitleBar) {
  auto context = fw::adopt(jsc_context_new());
  run(context.get(), "var window = globalThis;");
  run(context.get(), fw::window_frame_script(nullptr));
  // The global exists and holds null. Had the script left it unset, the result would be
  // `undefined`.
  EXPECT_EQ(run(context.get(), "window.__FW_WINDOW_FRAME__"), "null");
}

}  // namespace
