// The shortcut a start registers: the user's choice when there is one, the stored default else.
#include <gtest/gtest.h>

#include "shell/startup_hotkey.h"

namespace vantorel {
namespace {

using nlohmann::json;

// For both inputs nullopt means that nothing is stored, which differs from a stored JSON null. In
// `expected` the flag says whether the default is to be stored, and the text is the shortcut to
// register, if there is one.
struct Case {
  const char* what;
  std::optional<json> hotkey;
  std::optional<json> settings;
  StartupHotkey expected;
};

// The flag follows from a missing `hotkey` alone, whatever the settings say. A missing
// "enableHotkey" counts as on. An empty text is treated differently by source: as the user's
// choice it falls back to the stored value, as the stored value it is kept.
TEST(StartupHotkey, PrefersTheUsersChoiceAndHonoursTheSwitch) {
  const Case cases[] = {
      {"first start", std::nullopt, std::nullopt, {true, "Cmd+Alt+S"}},
      {"stored default", json("Cmd+Alt+S"), std::nullopt, {false, "Cmd+Alt+S"}},
      {"stored empty text is still tried", json(""), std::nullopt, {false, ""}},
      {"stored null registers nothing", json(nullptr), std::nullopt, {false, std::nullopt}},
      {"stored number registers nothing", json(5), std::nullopt, {false, std::nullopt}},
      {"stored object registers nothing", json::object(), std::nullopt, {false, std::nullopt}},
      {"user's choice wins",
       json("Cmd+Alt+S"),
       json{{"hotkey", "Control+Shift+KeyK"}, {"enableHotkey", true}},
       {false, "Control+Shift+KeyK"}},
      {"user's choice on a first start still stores the default",
       std::nullopt,
       json{{"hotkey", "Alt+KeyJ"}},
       {true, "Alt+KeyJ"}},
      {"switched off",
       json("Cmd+Alt+S"),
       json{{"hotkey", "Alt+KeyJ"}, {"enableHotkey", false}},
       {false, std::nullopt}},
      {"switched off on a first start",
       std::nullopt,
       json{{"enableHotkey", false}},
       {true, std::nullopt}},
      {"empty choice falls back", json("Cmd+Alt+S"), json{{"hotkey", ""}}, {false, "Cmd+Alt+S"}},
      {"settings of another shape fall back", json("Cmd+Alt+S"), json("x"), {false, "Cmd+Alt+S"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_startup_hotkey(c.hotkey, c.settings), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vantorel
