#pragma once
// Which global shortcut a start registers. The user's choice in the settings (and its on/off
// switch) wins over the top-level key that only start-up writes, so a chosen shortcut survives
// a restart.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vantorel {

inline constexpr const char* kDefaultHotkey = "Cmd+Alt+S";

struct StartupHotkey {
  bool write_default = false;       // the top-level `hotkey` is absent: store the default
  std::optional<std::string> text;  // the shortcut to register; none: register nothing
  friend bool operator==(const StartupHotkey&, const StartupHotkey&) = default;
};

// `hotkey` and `settings` are the store's values of those keys, absent when not stored.
StartupHotkey choose_startup_hotkey(const std::optional<nlohmann::json>& hotkey,
                                    const std::optional<nlohmann::json>& settings);

}  // namespace vantorel
