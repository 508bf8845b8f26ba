#include "run_events.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "shell/host_launch.h"
#include "shell/window_events.h"

namespace vantorel {

void run_event_handler(fw::App& app, const fw::RunEvent& event) {
  if (std::holds_alternative<fw::run_event::Ready>(event)) {
    // A diagnostic line for whoever started the program; deliberately not a log record.
    std::puts("Vantorel is ready");
    std::fflush(stdout);
    start_finder_sync_launch_task(app);
    return;
  }
  if (const auto* reopen = std::get_if<fw::run_event::Reopen>(&event)) {
    if (!reopen->has_visible_windows) app.events().emit(kOpenEvent, nlohmann::json(nullptr));
  }
}

}  // namespace vantorel
