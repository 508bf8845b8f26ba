#pragma once
// The shell's reaction to window events: the tray panel leaves the screen when it loses focus,
// the activation policy follows the windows in use, and closing onboarding opens the tool window.
#include <functional>
#include <optional>
#include <string_view>

#include "fw/app.h"
#include "fw/events.h"

namespace vantorel {

inline constexpr const char* kOpenEvent = "vantorel:open";

struct WindowEventActions {
  bool order_out_tray = false;
  std::optional<fw::ActivationPolicy> policy;
  bool broadcast_open = false;
  friend bool operator==(const WindowEventActions&, const WindowEventActions&) = default;
};

// What an event of the window `label` calls for. `visible_main_windows` is asked only when the
// answer depends on it, at the moment of the event.
WindowEventActions window_event_actions(std::string_view label, const fw::WindowEvent& event,
                                        const std::function<unsigned()>& visible_main_windows);

// Visible windows labelled exactly app, auth or settings.
unsigned visible_main_window_count(fw::App& app);

void window_event_handler(fw::App& app, fw::Window& window, const fw::WindowEvent& event);

}  // namespace vantorel
