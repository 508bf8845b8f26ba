#include "run_events.h"

#include <cstdio>

namespace vantorel {

void run_event_handler(fw::App& app, const fw::RunEvent& event) {
  (void)app;
  if (std::holds_alternative<fw::run_event::Ready>(event)) {
    // A diagnostic line for whoever started the program; deliberately not a log record.
    std::puts("Vantorel is ready");
    std::fflush(stdout);
  }
}

}  // namespace vantorel
