/*
 * Checks how a notification's JSON options become title, body and icon, and which options are
 * refused. Both tests call the parser directly, so no notification is shown.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fw/plugins/notification_plugin.h"

namespace {

using nlohmann::json;

TEST(NotificationText, ReadsTitleBodyAndThemedIcon) {
  const auto note = fw::parse_notification(
      json{{"title", "Example"}, {"body", "3 files converted"}, {"icon", "dialog-information"}});
  ASSERT_TRUE(note) << note.error();
  EXPECT_EQ(note->title, "Example");
  EXPECT_EQ(note->body, "3 files converted");
  EXPECT_EQ(note->icon, "dialog-information");

  // A null body and an absent icon both read as empty strings, so optional fields need no separate
  // "unset" state.
  const auto bare = fw::parse_notification(json{{"title", "Done"}, {"body", nullptr}});
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(bare->body, "");
  EXPECT_EQ(bare->icon, "");
}

TEST(NotificationText, RefusesWhatCannotBeShown) {
  // Messages are compared in full, so rewording one in the parser means changing it here too. Both
  // an absolute and a relative path are refused as icon.
  const std::vector<std::pair<json, std::string>> cases = {
      {json{{"body", "no title"}}, "a notification needs a `title`"},
      {json{{"title", 3}}, "notification `title`: not a string"},
      {json{{"title", "t"}, {"body", json::array()}}, "notification `body`: not a string"},
      {json{{"title", "t"}, {"icon", "/home/u/.ssh/id_ed25519"}},
       "notification `icon`: a themed icon name, not a path"},
      {json{{"title", "t"}, {"icon", "../../x"}},
       "notification `icon`: a themed icon name, not a path"},
      {json("text"), "a notification must be an object"},
  };
  for (const auto& [options, error] : cases) {
    const auto note = fw::parse_notification(options);
    // Stops at the first options wrongly accepted, since there would be no error to read.
    ASSERT_FALSE(note) << options.dump();
    EXPECT_EQ(note.error(), error);
  }
}

}  // namespace
