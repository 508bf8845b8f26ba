/*
 * Groups plain value structs into two closed variants, one for the program's run and one for a
 * window, so handlers select the case by type.
 */
#pragma once
// Events the framework hands to the program's hooks.
#include <string>
#include <variant>
#include <vector>

namespace fw {

namespace run_event {
struct Ready {};
struct Reopen {
  bool has_visible_windows;
};
struct Opened {
  std::vector<std::string> urls;
};
struct ExitRequested {};
struct Exit {};
}  // namespace run_event
using RunEvent = std::variant<run_event::Ready, run_event::Reopen, run_event::Opened,
                              run_event::ExitRequested, run_event::Exit>;

namespace window_event {
struct Focused {
  bool focused;
};
struct CloseRequested {
  // Belongs to this one event object: a handler must take the event by non-const reference, since
  // setting it on a copy leaves the sender's flag false.
  bool prevented = false;
};
struct Resized {
  int width, height;
};
struct Moved {
  int x, y;
};
struct Destroyed {};
}  // namespace window_event
using WindowEvent =
    std::variant<window_event::Focused, window_event::CloseRequested, window_event::Resized,
                 window_event::Moved, window_event::Destroyed>;

}  // namespace fw
