/*
 * Checks which action tray_action picks for a pointer event on the tray icon, given the stored
 * name. event() builds the events, events() pairs each with the action expected once a name is
 * stored, and both tests run through that same table. The first test crosses it with values that
 * are no name and expects Ignore throughout; the second uses text names and expects the table's
 * action. A new row is thus covered by both.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "tray/tray_events.h"

namespace vantorel {
namespace {

using fw::TrayButton;
using fw::TrayButtonState;
using fw::TrayEvent;
using fw::TrayEventKind;
using nlohmann::json;

// The defaults describe a left release, so event(TrayEventKind::Click) alone is the click that
// toggles. Other kinds carry the same button values.
TrayEvent event(TrayEventKind kind, TrayButton button = TrayButton::Left,
                TrayButtonState state = TrayButtonState::Up) {
  TrayEvent made;
  made.kind = kind;
  made.button = button;
  made.button_state = state;
  return made;
}

struct EventCase {
  const char* what;
  TrayEvent event;
  TrayAction with_name;  // what it does once a name is stored
};

const std::vector<EventCase>& events() {
  static const std::vector<EventCase> all = {
      {"pointer enter", event(TrayEventKind::Enter), TrayAction::Place},
      {"left release", event(TrayEventKind::Click), TrayAction::Toggle},
      {"left press", event(TrayEventKind::Click, TrayButton::Left, TrayButtonState::Down),
       TrayAction::Ignore},
      {"right release", event(TrayEventKind::Click, TrayButton::Right), TrayAction::Ignore},
      {"middle release", event(TrayEventKind::Click, TrayButton::Middle), TrayAction::Ignore},
      {"double click", event(TrayEventKind::DoubleClick), TrayAction::Ignore},
      {"pointer move", event(TrayEventKind::Move), TrayAction::Ignore},
      {"pointer leave", event(TrayEventKind::Leave), TrayAction::Ignore},
  };
  return all;
}

TEST(TrayAction, NothingHappensWithoutANonEmptyTextName) {
  // A missing value and a stored null are separate inputs here. A list that holds a text still
  // counts as no name.
  const std::vector<std::pair<const char*, std::optional<json>>> no_name = {
      {"absent", std::nullopt}, {"null", json(nullptr)},        {"empty", json("")},
      {"number", json(5)},      {"list", json::array({"Ann"})}, {"object", json::object()},
      {"flag", json(true)},
  };
  for (const auto& [label, name] : no_name) {
    for (const auto& c : events()) {
      EXPECT_EQ(tray_action(name, c.event), TrayAction::Ignore) << label << " / " << c.what;
    }
  }
}

TEST(TrayAction, WithANameOnlyEnterPlacesAndLeftReleaseToggles) {
  // A name of blanks is a name.
  for (const auto& name : {json("Ann"), json(" ")}) {
    for (const auto& c : events()) {
      EXPECT_EQ(tray_action(name, c.event), c.with_name) << name << " / " << c.what;
    }
  }
}

}  // namespace
}  // namespace vantorel
