/*
 * Drives a hotkey registrar against a pretend desktop and checks which key combinations it grabs,
 * releases and reacts to. A registration passes from the fixture through the registrar and the
 * shortcut facility to a fake grabber, where Cmd+Alt+S arrives as <Super><Alt>s. The grabber notes
 * each request in a Desktop record, and pressing an accelerator there runs the stored handler,
 * which can count a toggle. Order matters throughout: parsing comes before any release, the old
 * shortcut is released before the new one is grabbed, and a refused grab brings the old one back.
 */
#include "tray/hotkey_registrar.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fw/log.h"

namespace vantorel {
namespace {

// Stands for the desktop: records grabs and releases, refuses what it is told to, and presses.
struct Desktop {
  // Handlers by accelerator. Releasing erases the entry, so a later press of it does nothing.
  std::map<std::string, std::function<void()>> grabbed;
  std::set<std::string> held_elsewhere;  // accelerators another program holds
  // Requests in the order they came, refused grabs included.
  std::vector<std::string> operations;

  void press(const std::string& accelerator) {
    if (auto found = grabbed.find(accelerator); found != grabbed.end()) found->second();
  }
};

// Holds only a reference, because the shortcut facility takes ownership of the grabber while the
// tests go on reading and steering the Desktop from outside.
class FakeGrabber final : public fw::KeyGrabber {
 public:
  explicit FakeGrabber(Desktop& desktop) : desktop_(desktop) {}
  fw::Status grab(const std::string& accelerator, std::function<void()> pressed) override {
    // Noted before the refusal check, so that a failed attempt shows up in the expected sequences
    // too.
    desktop_.operations.push_back("grab " + accelerator);
    if (desktop_.held_elsewhere.contains(accelerator)) {
      return fw::fail("already grabbed by another program");
    }
    desktop_.grabbed[accelerator] = std::move(pressed);
    return {};
  }
  void release(const std::string& accelerator) override {
    desktop_.operations.push_back("release " + accelerator);
    desktop_.grabbed.erase(accelerator);
  }

 private:
  Desktop& desktop_;
};

struct Lines final : fw::log::Sink {
  std::vector<std::string> messages;
  void write(const fw::log::Record& record, std::string_view) override {
    messages.push_back(record.message);
  }
};

constexpr const char* kSuperAltS = "<Super><Alt>s";
constexpr const char* kControlShiftK = "<Control><Shift>k";

class HotkeyRegistrarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::log::Logger::global().reset();
    // The logger gets a shared pointer, and the fixture keeps its own to read the messages.
    fw::log::Logger::global().start({lines});
  }
  void TearDown() override { fw::log::Logger::global().reset(); }

  fw::Status call(std::string_view hotkey, std::optional<std::string> old = std::nullopt) {
    return registrar.register_hotkey(hotkey, old);
  }

  // The order of these members is needed: the grabber refers to the desktop and the registrar
  // points to the shortcuts, so each must be built before its user and destroyed after it.
  Desktop desktop;
  fw::GlobalShortcuts shortcuts{std::make_unique<FakeGrabber>(desktop)};
  int toggles = 0;
  HotkeyRegistrar registrar{&shortcuts, [this] { ++toggles; }};
  std::shared_ptr<Lines> lines = std::make_shared<Lines>();
};

TEST_F(HotkeyRegistrarTest, RegistersLogsAndTogglesOnEachPress) {
  ASSERT_TRUE(call("Cmd+Alt+S"));
  EXPECT_EQ(desktop.operations, std::vector<std::string>{"grab <Super><Alt>s"});
  EXPECT_EQ(lines->messages, std::vector<std::string>{"Registered hotkey: Cmd+Alt+S"});
  desktop.press(kSuperAltS);
  desktop.press(kSuperAltS);
  EXPECT_EQ(toggles, 2);
}

// The old text equals the new one, but nothing is registered yet, so a grab is the sole operation.
TEST_F(HotkeyRegistrarTest, NothingIsReleasedBeforeTheFirstRegistration) {
  ASSERT_TRUE(call("Cmd+Alt+S", "Cmd+Alt+S"));
  EXPECT_EQ(desktop.operations, std::vector<std::string>{"grab <Super><Alt>s"});
}

TEST_F(HotkeyRegistrarTest, ChangingReleasesTheOldCombinationUnderAnyOfItsNames) {
  ASSERT_TRUE(call("Cmd+Alt+S"));
  // Cmd+Alt+KeyS names the combination registered as Cmd+Alt+S, so the old text is matched by its
  // parsed meaning and not by its spelling.
  ASSERT_TRUE(call("Control+Shift+KeyK", "Cmd+Alt+KeyS"));
  EXPECT_EQ(desktop.operations,
            (std::vector<std::string>{"grab <Super><Alt>s", "release <Super><Alt>s",
                                      "grab <Control><Shift>k"}));
  desktop.press(kControlShiftK);
  EXPECT_EQ(toggles, 1);
  EXPECT_FALSE(shortcuts.is_registered("Cmd+Alt+S"));
}

TEST_F(HotkeyRegistrarTest, AnOldTextThatIsNoShortcutOrNotRegisteredIsPassedOver) {
  ASSERT_TRUE(call("Cmd+Alt+S"));
  // The first two do not parse; Shift+F5 does, but was never registered. None of them stops the
  // new registration.
  for (const char* old : {"", "Cmd++S", "Shift+F5"}) {
    desktop.operations.clear();
    // The number of grabbed keys gives a fresh name each round: one is held at first, so the
    // rounds use Digit1, Digit2 and Digit3.
    const std::string next =
        std::string("Control+Alt+Digit") + std::to_string(desktop.grabbed.size());
    ASSERT_TRUE(call(next, old)) << old;
    ASSERT_EQ(desktop.operations.size(), 1u) << old;
    EXPECT_TRUE(desktop.operations[0].starts_with("grab ")) << old;
  }
  EXPECT_TRUE(shortcuts.is_registered("Cmd+Alt+S"));
}

TEST_F(HotkeyRegistrarTest, UnparsableHotkeysFailWithTheCauseAndKeepTheBinding) {
  ASSERT_TRUE(call("Cmd+Alt+S"));
  for (const char* bad : {"", "Cmd+Alt", "KeyS+Cmd", "KeyA+KeyB", "Cmd++S", " KeyS"}) {
    auto result = call(bad);
    ASSERT_FALSE(result) << bad;
    EXPECT_TRUE(result.error().starts_with("Failed to parse hotkey: ")) << result.error();
    // Text must follow the prefix, so the cause is really given.
    EXPECT_GT(result.error().size(), std::string("Failed to parse hotkey: ").size()) << bad;
  }
  desktop.press(kSuperAltS);
  EXPECT_EQ(toggles, 1);
  // The one line is from the first registration; failed ones add none.
  EXPECT_EQ(lines->messages.size(), 1u);
}

TEST_F(HotkeyRegistrarTest, AParseErrorReleasesNothing) {
  ASSERT_TRUE(call("Cmd+Alt+S"));
  // The old shortcut is valid and registered, yet it stays grabbed because the new text is parsed
  // first.
  auto result = call("KeyA+KeyB", "Cmd+Alt+S");
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("Failed to parse hotkey: "));
  EXPECT_EQ(desktop.operations, std::vector<std::string>{"grab <Super><Alt>s"});
  desktop.press(kSuperAltS);
  EXPECT_EQ(toggles, 1);
}

TEST_F(HotkeyRegistrarTest, ARefusedGrabPutsTheReleasedShortcutBack) {
  ASSERT_TRUE(call("Cmd+Alt+S"));
  desktop.held_elsewhere.insert(kControlShiftK);
  auto result = call("Control+Shift+KeyK", "Cmd+Alt+KeyS");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "Failed to register hotkey: shortcut `Control+Shift+KeyK` cannot be registered: "
            "already grabbed by another program");
  // The last grab is the restoring one: the old combination was already released when the new one
  // was refused, and without it the user would be left with no working shortcut.
  EXPECT_EQ(desktop.operations,
            (std::vector<std::string>{"grab <Super><Alt>s", "release <Super><Alt>s",
                                      "grab <Control><Shift>k", "grab <Super><Alt>s"}));
  desktop.press(kSuperAltS);
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(lines->messages.size(), 1u);
}

TEST_F(HotkeyRegistrarTest, ARefusedGrabKeepsTheHandlerOnTheShortcutInForce) {
  ASSERT_TRUE(call("Cmd+Alt+S"));
  desktop.held_elsewhere.insert(kControlShiftK);
  // No old shortcut is named, so nothing is released, and the handler must not move to the new
  // combination before its grab succeeds.
  ASSERT_FALSE(call("Control+Shift+KeyK"));
  desktop.press(kSuperAltS);
  EXPECT_EQ(toggles, 1);
}

// Without an old text the first combination stays registered, but a press toggles only for the
// latest one.
TEST_F(HotkeyRegistrarTest, AnEarlierShortcutStaysGrabbedButNoLongerToggles) {
  ASSERT_TRUE(call("Cmd+Alt+S"));
  ASSERT_TRUE(call("Control+Shift+KeyK"));
  EXPECT_TRUE(shortcuts.is_registered("Cmd+Alt+S"));
  desktop.press(kSuperAltS);
  EXPECT_EQ(toggles, 0);
  desktop.press(kControlShiftK);
  EXPECT_EQ(toggles, 1);
}

TEST_F(HotkeyRegistrarTest, TheSameCombinationTwiceIsTheFacilitysRefusal) {
  ASSERT_TRUE(call("Cmd+Alt+S"));
  // Names are compared without regard to case, so this is the combination already held.
  auto again = call("cmd+alt+keys");
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().starts_with("Failed to register hotkey: ")) << again.error();
  // Named as the old shortcut, it is released first and registered again.
  ASSERT_TRUE(call("cmd+alt+keys", "Cmd+Alt+S"));
  desktop.press(kSuperAltS);
  EXPECT_EQ(toggles, 1);
}

TEST_F(HotkeyRegistrarTest, SingleKeyHasNoModifiers) {
  ASSERT_TRUE(call("KeyS"));
  EXPECT_EQ(desktop.operations, std::vector<std::string>{"grab s"});
}

// The registrar accepts a null facility. An empty text still gives the parse error, and only a
// text that parses gets as far as the missing facility.
TEST(HotkeyRegistrarWithoutShortcuts, ParsesFirstThenReportsTheMissingFacility) {
  HotkeyRegistrar registrar(nullptr, [] {});
  auto bad = registrar.register_hotkey("", std::nullopt);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with("Failed to parse hotkey: "));
  auto good = registrar.register_hotkey("Cmd+Alt+S", "Cmd+Alt+S");
  ASSERT_FALSE(good);
  EXPECT_TRUE(good.error().starts_with("Failed to register hotkey: "));
}

}  // namespace
}  // namespace vantorel
