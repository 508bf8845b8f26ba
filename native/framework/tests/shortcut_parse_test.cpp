/*
 * Follows a shortcut from its text to a key grab in three layers: the parser, the GlobalShortcuts
 * registry, and the plugin's register and unregister commands. The upper two layers run on a
 * FakeGrabber, which puts each granted callback into a map that belongs to the test. A test
 * presses a key by calling the callback stored under an accelerator, and reads the same map to see
 * which grabs are held. The map is declared before the registry or plugin because the grabber
 * keeps only a reference to it.
 */
#include <gtest/gtest.h>

#include <map>

#include "fw/main_thread.h"
#include "fw/plugins/global_shortcut_plugin.h"
#include "fw/plugins/shortcut.h"
#include "fw/testing/calls.h"

namespace fw {
namespace {

// Spellings of a modifier collapse into one: `Cmd`, `Command`, `Super` and `Meta` all give
// `<Super>`, while `CmdOrCtrl` gives `<Control>`. The accelerator lists modifiers as Super, Alt,
// Control, Shift, and a repeated modifier counts once.
TEST(ShortcutParse, TextsBecomeGtkAccelerators) {
  const struct {
    std::string_view text;
    std::string_view accelerator;
    // The key keeps its own naming, apart from the accelerator's: `Ctrl+Quote` has the key `Quote`
    // but the accelerator name `apostrophe`, and `Alt+1` has the key `Digit1` but the accelerator
    // name `1`.
    std::string_view key;
  } cases[] = {
      {"Cmd+Alt+S", "<Super><Alt>s", "KeyS"},
      {"cmd+alt+s", "<Super><Alt>s", "KeyS"},
      {"Cmd+Alt+KeyS", "<Super><Alt>s", "KeyS"},
      {"Command+Option+s", "<Super><Alt>s", "KeyS"},
      {"Super+S", "<Super>s", "KeyS"},
      {"Meta+S", "<Super>s", "KeyS"},
      {"Ctrl+Shift+K", "<Control><Shift>k", "KeyK"},
      {"Control+Shift+KeyK", "<Control><Shift>k", "KeyK"},
      {"CmdOrCtrl+Q", "<Control>q", "KeyQ"},
      // Modifier order in the text does not matter; the accelerator has one order.
      {"Shift+Control+Alt+Cmd+A", "<Super><Alt><Control><Shift>a", "KeyA"},
      {"Cmd+Cmd+S", "<Super>s", "KeyS"},
      {" Cmd + Alt + S ", "<Super><Alt>s", "KeyS"},
      {"Alt+1", "<Alt>1", "Digit1"},
      {"Alt+Digit0", "<Alt>0", "Digit0"},
      {"Ctrl+F5", "<Control>F5", "F5"},
      {"Ctrl+F24", "<Control>F24", "F24"},
      {"Alt+Space", "<Alt>space", "Space"},
      {"Alt+ArrowUp", "<Alt>Up", "ArrowUp"},
      {"Alt+Numpad7", "<Alt>KP_7", "Numpad7"},
      {"Ctrl+BracketLeft", "<Control>bracketleft", "BracketLeft"},
      {"Ctrl+Quote", "<Control>apostrophe", "Quote"},
      {"Ctrl+PageDown", "<Control>Page_Down", "PageDown"},
      {"Escape", "Escape", "Escape"},
      {"f12", "F12", "F12"},
  };
  for (const auto& c : cases) {
    auto shortcut = parse_shortcut(c.text);
    // Stops at the first text that fails to parse, since the checks below read the parsed value.
    ASSERT_TRUE(shortcut) << c.text << ": " << shortcut.error();
    EXPECT_EQ(shortcut->accelerator(), c.accelerator) << c.text;
    EXPECT_EQ(shortcut->key, c.key) << c.text;
  }
}

// The parser's messages are bare; the registry puts the offending text in front of them. Splitting
// at `+` explains the empty tokens: `Cmd++S` has nothing between its two signs, and the blank in
// `Cmd+ +S` is trimmed away. Function keys run from F1 to F24 without a leading zero, so `F0`,
// `F25` and `F05` are unknown keys.
TEST(ShortcutParse, FaultsAreNamed) {
  const struct {
    std::string_view text;
    std::string_view error;
  } cases[] = {
      {"", "empty token"},
      {"Cmd+", "empty token"},
      {"Cmd++S", "empty token"},
      {"Cmd+ +S", "empty token"},
      {"Cmd+Alt", "no key"},
      {"Shift", "no key"},
      {"S+Cmd", "a modifier after the key `S`"},
      {"Cmd+S+T", "more than one key"},
      {"Cmd+Hyper", "unknown key `Hyper`"},
      {"Cmd+F0", "unknown key `F0`"},
      {"Cmd+F25", "unknown key `F25`"},
      {"Cmd+F05", "unknown key `F05`"},
      {"Cmd+KeyAB", "unknown key `KeyAB`"},
      {"Cmd+-", "unknown key `-`"},
      // A single token is taken as it stands, blanks included.
      {" S", "unknown key ` S`"},
  };
  for (const auto& c : cases) {
    auto shortcut = parse_shortcut(c.text);
    ASSERT_FALSE(shortcut) << c.text;
    EXPECT_EQ(shortcut.error(), c.error) << c.text;
  }
}

// Ids are only compared with each other, so no particular value is pinned. Changing either the key
// or one modifier must change the id.
TEST(ShortcutParse, EveryTextOfOneCombinationHasOneIdAndOthersDiffer) {
  const auto id = [](std::string_view text) { return parse_shortcut(text).value().id; };
  EXPECT_EQ(id("Cmd+Alt+S"), id("alt+super+KeyS"));
  EXPECT_EQ(id("Cmd+Alt+S"), id("Option+Command+s"));
  EXPECT_NE(id("Cmd+Alt+S"), id("Cmd+Alt+D"));
  EXPECT_NE(id("Cmd+Alt+S"), id("Cmd+S"));
  EXPECT_NE(id("Ctrl+S"), id("Cmd+S"));
}

// Grabs in memory; a combination listed in `taken` belongs to another program.
class FakeGrabber : public KeyGrabber {
 public:
  // `grabs` must outlive this object; `taken` holds accelerators such as `<Control>k`, not
  // shortcut texts.
  explicit FakeGrabber(std::map<std::string, std::function<void()>>& grabs,
                       std::vector<std::string> taken = {})
      : grabs_(grabs), taken_(std::move(taken)) {}
  Status grab(const std::string& accelerator, std::function<void()> pressed) override {
    // The refusal comes before the map is touched, so a refused grab leaves no entry behind.
    if (std::find(taken_.begin(), taken_.end(), accelerator) != taken_.end()) {
      return fail("already grabbed by another program");
    }
    // A second grab of the same accelerator would silently replace the first callback, so this
    // fake does not detect duplicates; the registry has to.
    grabs_[accelerator] = std::move(pressed);
    return {};
  }
  // Erasing destroys the stored callback, and an accelerator that is not in the map is ignored.
  void release(const std::string& accelerator) override { grabs_.erase(accelerator); }

 private:
  std::map<std::string, std::function<void()>>& grabs_;
  std::vector<std::string> taken_;
};

// The event carries the text used at registration, not the accelerator: pressing `<Super><Alt>s`
// reports `Cmd+Alt+S`.
TEST(GlobalShortcuts, APressReachesItsOwnHandlerThenTheObserver) {
  std::map<std::string, std::function<void()>> grabs;
  GlobalShortcuts shortcuts(std::make_unique<FakeGrabber>(grabs));
  std::vector<std::string> seen;
  shortcuts.on_any_press([&](const ShortcutEvent& e) { seen.push_back("any:" + e.shortcut); });
  ASSERT_TRUE(shortcuts.register_shortcut(
      "Cmd+Alt+S", [&](const ShortcutEvent& e) { seen.push_back("own:" + e.shortcut); }));
  // Registered without a handler of its own, so its press shows up in `seen` only through the
  // observer.
  ASSERT_TRUE(shortcuts.register_shortcut("Ctrl+K"));

  grabs.at("<Super><Alt>s")();
  grabs.at("<Control>k")();
  EXPECT_EQ(seen, (std::vector<std::string>{"own:Cmd+Alt+S", "any:Cmd+Alt+S", "any:Ctrl+K"}));
}

TEST(GlobalShortcuts, OneCombinationIsRegisteredOnceUnderWhicheverText) {
  std::map<std::string, std::function<void()>> grabs;
  GlobalShortcuts shortcuts(std::make_unique<FakeGrabber>(grabs));
  ASSERT_TRUE(shortcuts.register_shortcut("Cmd+Alt+S"));
  // Different text, same combination: both parse to `<Super><Alt>s`. The error quotes the refused
  // text first and the registered one second.
  auto again = shortcuts.register_shortcut("alt+cmd+KeyS");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "shortcut `alt+cmd+KeyS` is already registered as `Cmd+Alt+S`");

  // Unregistering under another text of the same combination releases it.
  ASSERT_TRUE(shortcuts.unregister_shortcut("Super+Option+s"));
  EXPECT_FALSE(shortcuts.is_registered("Cmd+Alt+S"));
  EXPECT_TRUE(grabs.empty());
  EXPECT_TRUE(shortcuts.unregister_shortcut("Cmd+Alt+S")) << "not registered is no failure";
  // The combination is free again, so the text refused above is now accepted.
  EXPECT_TRUE(shortcuts.register_shortcut("alt+cmd+KeyS"));
}

TEST(GlobalShortcuts, RefusedGrabsAndBadTextsLeaveNothingRegistered) {
  std::map<std::string, std::function<void()>> grabs;
  // The fake compares accelerators, so the taken combination is given as `<Control>k` while the
  // test registers `Ctrl+K`.
  GlobalShortcuts shortcuts(
      std::make_unique<FakeGrabber>(grabs, std::vector<std::string>{"<Control>k"}));
  auto taken = shortcuts.register_shortcut("Ctrl+K");
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(),
            "shortcut `Ctrl+K` cannot be registered: already grabbed by another program");
  auto bad = shortcuts.register_shortcut("Ctrl+");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "invalid shortcut `Ctrl+`: empty token");
  // A text that does not parse is a failure even for unregistering, unlike a valid combination
  // that merely is not registered.
  EXPECT_FALSE(shortcuts.unregister_shortcut("K+Ctrl"));
  EXPECT_TRUE(grabs.empty());
}

TEST(GlobalShortcuts, AHandlerMayUnregisterItsOwnShortcut) {
  std::map<std::string, std::function<void()>> grabs;
  GlobalShortcuts shortcuts(std::make_unique<FakeGrabber>(grabs));
  int presses = 0;
  ASSERT_TRUE(shortcuts.register_shortcut("Alt+F1", [&](const ShortcutEvent&) {
    ++presses;
    (void)shortcuts.unregister_shortcut("Alt+F1");
  }));
  // Takes a copy of the callback. The handler unregisters itself, which erases the map entry, and
  // calling the entry directly would destroy the function while it runs. The copy also allows the
  // second press after the release.
  auto press = grabs.at("<Alt>F1");
  press();
  press();  // a press queued before the release reaches nothing
  EXPECT_EQ(presses, 1);
}

// Outcome of one command: `call` fills exactly one of the two members, so a test can compare
// `rejected` directly with the expected message.
struct Answer {
  std::optional<nlohmann::json> resolved;
  std::optional<std::string> rejected;
};

// Runs one command under the window name `settings`. The recorder lives for this call only, while
// the plugin and its registrations carry over to the next.
Answer call(GlobalShortcutPlugin& plugin, const std::string& command, nlohmann::json args) {
  testing::CallRecorder calls;
  const auto answer = calls.call(plugin, command, std::move(args), {.window = "settings"});
  if (!answer) return {std::nullopt, answer.error()};
  return {*answer, std::nullopt};
}

TEST(GlobalShortcutCommands, RegisterIsAllOrNothing) {
  std::map<std::string, std::function<void()>> grabs;
  GlobalShortcutPlugin plugin(
      std::make_unique<FakeGrabber>(grabs, std::vector<std::string>{"<Control>k"}));

  // The free shortcut comes first, so it has already been granted when `Ctrl+K` is refused and
  // must be rolled back.
  auto refused = call(plugin, "register", {{"shortcuts", {"Cmd+Alt+S", "Ctrl+K"}}});
  EXPECT_EQ(refused.rejected,
            "shortcut `Ctrl+K` cannot be registered: already grabbed by another program");
  EXPECT_TRUE(grabs.empty()) << "the first shortcut of the call is given back";

  // Using `Cmd+Alt+S` again shows that the rollback also cleared the registration; otherwise this
  // call would be rejected as a duplicate.
  auto done = call(plugin, "register", {{"shortcuts", {"Cmd+Alt+S", "Alt+F2"}}});
  ASSERT_TRUE(done.resolved) << done.rejected.value_or("");
  EXPECT_EQ((*done.resolved)[0]["shortcut"], "Cmd+Alt+S");
  // The id given to the caller is the parser's id for the same text.
  EXPECT_EQ((*done.resolved)[0]["id"], parse_shortcut("Cmd+Alt+S")->id);
  EXPECT_EQ(grabs.size(), 2u);
}

TEST(GlobalShortcutCommands, UnregisterReleasesNothingWhenAnyTextIsBad) {
  std::map<std::string, std::function<void()>> grabs;
  GlobalShortcutPlugin plugin(std::make_unique<FakeGrabber>(grabs));
  ASSERT_TRUE(call(plugin, "register", {{"shortcuts", {"Cmd+Alt+S"}}}).resolved);

  // The valid text stands before the bad one: releasing while walking the list would drop its grab
  // before the fault is found. The one remaining grab shows that the whole list is parsed first.
  auto bad = call(plugin, "unregister", {{"shortcuts", {"Cmd+Alt+S", "Cmd+"}}});
  EXPECT_EQ(bad.rejected, "invalid shortcut `Cmd+`: empty token");
  EXPECT_EQ(grabs.size(), 1u);

  // `Ctrl+Q` was never registered, yet the command resolves and still releases the other shortcut.
  auto done = call(plugin, "unregister", {{"shortcuts", {"Cmd+Alt+S", "Ctrl+Q"}}});
  ASSERT_TRUE(done.resolved);
  EXPECT_TRUE(grabs.empty());
}

// The rows cover a missing list, a text in place of the list, and a list with an element that is
// not a text.
TEST(GlobalShortcutCommands, ArgumentsAreChecked) {
  std::map<std::string, std::function<void()>> grabs;
  GlobalShortcutPlugin plugin(std::make_unique<FakeGrabber>(grabs));
  const struct {
    nlohmann::json args;
    std::string_view error;
  } cases[] = {
      {nlohmann::json::object(),
       "invalid args `shortcuts` for command `register`: command register missing required key "
       "shortcuts"},
      {{{"shortcuts", "Cmd+S"}},
       "invalid args `shortcuts` for command `register`: invalid type: string \"Cmd+S\", "
       "expected a sequence"},
      {{{"shortcuts", {"Cmd+S", 3}}},
       "invalid args `shortcuts` for command `register`: invalid type: integer `3`, expected a "
       "string"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(plugin, "register", c.args).rejected, c.error) << c.args.dump();
  }
  // The last row has the valid `Cmd+S` before the number, so an empty map shows that no grab is
  // made until every element has been checked.
  EXPECT_TRUE(grabs.empty());
}

}  // namespace
}  // namespace fw
