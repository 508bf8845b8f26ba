#pragma once
// The application's menu bar: File, Edit and Window, with the program's Settings item and a
// line that shows its version.
#include "fw/app.h"
#include "fw/result.h"

namespace vantorel {

inline constexpr const char* kSettingsMenuId = "settings";
inline constexpr const char* kSettingsOpenEvent = "settings:open";

// The menu hook: builds the menu bar and hands it to the application. The first item that
// cannot be made fails it, and no menu is installed.
fw::Status create_menu(fw::App& app);
fw::Result<fw::AppMenu> build_menu(const std::string& app_name, const std::string& version);

// Settings asks the pages to open the settings window; every other id does nothing.
void menu_event_handler(fw::App& app, const fw::MenuEvent& event);

}  // namespace vantorel
