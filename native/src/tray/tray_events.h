#pragma once
// The tray icon's behaviour: placing the tray panel under the icon and toggling it.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "fw/app.h"
#include "fw/store.h"
#include "fw/tray_icon.h"

namespace vantorel {

inline constexpr const char* kTrayLabel = "tray";

// Hides the tray panel when it is visible, else shows and focuses it.
void show_tray(fw::App& app);
// Places the tray panel beside the icon `anchor` (its rectangle, or a point of it) on the edge
// of the desktop panel that holds it. Nothing when no monitor holds the anchor.
void position_tray(fw::App& app, const fw::TrayRect& anchor);
// The same with the icon's rectangle of the event, else the point the event reports.
void position_tray(fw::App& app, const fw::TrayEvent& event);

enum class TrayAction { Ignore, Place, Toggle };
// What an icon event does, given the stored `name` (nothing when absent): only a non-empty text
// name lets the pointer's entry place the panel and a left-button release toggle it.
TrayAction tray_action(const std::optional<nlohmann::json>& name, const fw::TrayEvent& event);

void tray_event_handler(fw::App& app, const fw::Store& store, const fw::TrayEvent& event);
// Every tray icon event from now on goes to tray_event_handler with `data_store`, which it keeps.
void install_tray_event_handler(fw::App& app, std::shared_ptr<fw::Store> data_store);

// Shows the tray icon of the program's configuration ("trayIcon"); nothing when it has none.
fw::Status install_tray_icon(fw::App& app);

}  // namespace vantorel
