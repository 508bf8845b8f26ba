// How the shell answers window events: the tray panel, the activation policy and the event that
// opens the tool window after onboarding.
#include <gtest/gtest.h>

#include "shell/window_events.h"

namespace vantorel {
namespace {

using fw::ActivationPolicy;
namespace we = fw::window_event;

// One event with the state around it. Labels are compared exactly: "Onboarding" and "onboarding2"
// get no onboarding treatment.
struct Case {
  const char* what;
  const char* label;
  fw::WindowEvent event;
  unsigned visible_main;  // app, auth and settings windows visible at the event
  WindowEventActions expected;
};

// The count still includes the window that is closing. So 1 means that the last one goes and the
// policy turns to Accessory, 2 leaves another one open, and 0 means that the closing window was
// hidden and nothing changes.
TEST(WindowEvents, FollowTheWindowsInUse) {
  // The flag in front is set for the tray losing focus, the one at the end for onboarding closing;
  // the policy between them is empty when it should stay as it is.
  const auto regular = WindowEventActions{false, ActivationPolicy::Regular, false};
  const auto accessory = WindowEventActions{false, ActivationPolicy::Accessory, false};
  const auto nothing = WindowEventActions{};
  const Case cases[] = {
      {"tray loses focus", "tray", we::Focused{false}, 0, {true, std::nullopt, false}},
      {"tool window loses focus", "app", we::Focused{false}, 1, nothing},
      {"splash loses focus", "splash", we::Focused{false}, 0, nothing},
      {"tray gains focus", "tray", we::Focused{true}, 0, nothing},
      {"splash gains focus", "splash", we::Focused{true}, 0, nothing},
      {"tool window gains focus", "app", we::Focused{true}, 1, regular},
      {"settings gains focus", "settings", we::Focused{true}, 1, regular},
      {"onboarding gains focus", "onboarding", we::Focused{true}, 0, regular},
      {"unknown window gains focus", "onboarding2", we::Focused{true}, 0, regular},
      {"last main window closes", "app", we::CloseRequested{}, 1, accessory},
      {"one of two main windows closes", "app", we::CloseRequested{}, 2, nothing},
      {"hidden tool window closes, none visible", "app", we::CloseRequested{}, 0, nothing},
      {"onboarding closes beside the tool window",
       "onboarding",
       we::CloseRequested{},
       1,
       {false, ActivationPolicy::Accessory, true}},
      {"onboarding closes alone", "onboarding", we::CloseRequested{}, 0, {false, {}, true}},
      {"splash closes", "splash", we::CloseRequested{}, 1, nothing},
      {"a look-alike label is no onboarding", "Onboarding", we::CloseRequested{}, 0, nothing},
      {"tray close counts too", "tray", we::CloseRequested{}, 1, accessory},
      {"moved", "app", we::Moved{1, 2}, 1, nothing},
      {"resized", "tray", we::Resized{3, 4}, 1, nothing},
      {"destroyed", "onboarding", we::Destroyed{}, 0, nothing},
  };
  for (const auto& c : cases) {
    // The count is passed as a function, so the shell can put off looking at its windows until a
    // decision needs it.
    EXPECT_EQ(window_event_actions(c.label, c.event, [&] { return c.visible_main; }), c.expected)
        << c.what;
  }
}

// The counter inside the callback records how often the windows are looked at.
TEST(WindowEvents, CountsVisibleWindowsOnlyForCloseRequests) {
  int asked = 0;
  const auto count = [&] {
    ++asked;
    return 1u;
  };
  window_event_actions("app", we::Focused{true}, count);
  // A close request alone is not enough: for the splash window the answer is fixed, so nothing is
  // counted.
  window_event_actions("splash", we::CloseRequested{}, count);
  EXPECT_EQ(asked, 0);
  window_event_actions("settings", we::CloseRequested{}, count);
  // Exactly one call, so a decision cannot rest on two counts that differ.
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace vantorel
