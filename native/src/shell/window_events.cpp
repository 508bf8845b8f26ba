/*
 * Turns window events into changes of the tray panel, the activation policy and the open event.
 * window_event_actions only decides, from the label, the event and a count it asks for through a
 * callback; window_event_handler supplies that callback and then carries out whichever actions
 * were set.
 */
#include "shell/window_events.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string>

#include "tray/tray_panel.h"

namespace vantorel {
namespace {

constexpr std::string_view kTray = "tray";
constexpr std::string_view kSplash = "splash";
constexpr std::string_view kOnboarding = "onboarding";
// Onboarding is not among them, so a visible onboarding window never adds to the count.
constexpr std::array<std::string_view, 3> kMainWindows = {"app", "auth", "settings"};

}  // namespace

WindowEventActions window_event_actions(std::string_view label, const fw::WindowEvent& event,
                                        const std::function<unsigned()>& visible_main_windows) {
  WindowEventActions actions;
  if (const auto* focus = std::get_if<fw::window_event::Focused>(&event)) {
    if (!focus->focused) {
      actions.order_out_tray = label == kTray;
    } else if (label != kTray && label != kSplash) {
      // Onboarding counts here too: focus on any window but tray and splash asks for Regular.
      actions.policy = fw::ActivationPolicy::Regular;
    }
    return actions;
  }
  // Closing settings while app is visible counts 2 and leaves the policy alone; with no other main
  // window visible it counts 1 and asks for Accessory.
  if (std::holds_alternative<fw::window_event::CloseRequested>(event)) {
    if (label == kSplash) return actions;
    // The closing window still exists and counts itself when it is one of the three.
    if (visible_main_windows() == 1) actions.policy = fw::ActivationPolicy::Accessory;
    actions.broadcast_open = label == kOnboarding;
  }
  return actions;
}

unsigned visible_main_window_count(fw::App& app) {
  unsigned count = 0;
  for (auto* window : app.windows()) {
    for (const auto main : kMainWindows) {
      if (window->label() == main && window->visible()) ++count;
    }
  }
  return count;
}

void window_event_handler(fw::App& app, fw::Window& window, const fw::WindowEvent& event) {
  const auto actions = window_event_actions(window.label(), event,
                                            [&app] { return visible_main_window_count(app); });
  if (actions.order_out_tray) order_out_panel(app, std::string(kTray));
  // No value means the current policy stays as it is.
  if (actions.policy) app.set_activation_policy(*actions.policy);
  if (actions.broadcast_open) app.events().emit(kOpenEvent, nlohmann::json(nullptr));
}

}  // namespace vantorel
