/*
 * Picks the start-up shortcut, trying in turn the settings' switch, the settings' own text, the
 * stored top-level key and the default.
 */
#include "shell/startup_hotkey.h"

namespace vantorel {

StartupHotkey choose_startup_hotkey(const std::optional<nlohmann::json>& hotkey,
                                    const std::optional<nlohmann::json>& settings) {
  StartupHotkey choice;
  // Set before any return, so the default is requested even when the shortcut is switched off.
  choice.write_default = !hotkey.has_value();
  if (settings && settings->is_object()) {
    const auto enabled = settings->find("enableHotkey");
    // A missing or non-boolean switch counts as on.
    if (enabled != settings->end() && enabled->is_boolean() && !enabled->get<bool>()) {
      return choice;
    }
    const auto chosen = settings->find("hotkey");
    if (chosen != settings->end() && chosen->is_string() && !chosen->get<std::string>().empty()) {
      choice.text = chosen->get<std::string>();
      return choice;
    }
  }
  if (!hotkey) {
    choice.text = kDefaultHotkey;
  } else if (hotkey->is_string()) {
    choice.text = hotkey->get<std::string>();
  }
  return choice;
}

}  // namespace vantorel
