/*
 * Checks how command arguments are read from the JSON a page sends: one reader demands a value,
 * the other falls back to a default, and both report errors that name the argument and the
 * command.
 */
#include "../src/plugins/window_args.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

TEST(CommandArgs, WholeNumbersArriveAsPagesSendThem) {
  struct Case {
    json value;
    bool accepted;
    int number;
  };
  // The whole value counts, not its JSON type, so 640.0 reads as 640 while 640.5 is refused.
  // 4294967296 is 2 to the power of 32: cut down to 32 bits it would become 0, so it must be
  // refused.
  const std::vector<Case> cases = {
      {json(640), true, 640},         {json(640.0), true, 640},  // JavaScript has one number type
      {json(-3), true, -3},           {json(640.5), false, 0},  {json(1e20), false, 0},
      {json(4294967296LL), false, 0}, {json("640"), false, 0},  {json(true), false, 0},
  };
  for (const auto& c : cases) {
    const auto read = fw::args::required<int>(json{{"width", c.value}}, "width", "set_size");
    ASSERT_EQ(read.has_value(), c.accepted) << c.value.dump();
    if (c.accepted) {
      EXPECT_EQ(*read, c.number);
    } else {
      EXPECT_EQ(read.error(), "invalid args `width` for command `set_size`: not an integer");
    }
  }
}

TEST(CommandArgs, AbsentAndNullMeanTheDefault) {
  // Covers a missing key, a null value and arguments that are null as a whole.
  for (const json& args : {json::object(), json{{"label", nullptr}}, json(nullptr)}) {
    const auto label = fw::args::or_default<std::string>(args, "label", "show", "tray");
    ASSERT_TRUE(label) << args.dump();
    EXPECT_EQ(*label, "tray");
  }
  const auto missing = fw::args::required<std::string>(json::object(), "value", "set_title");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "invalid args `value` for command `set_title`: missing or not a string");
  // A value of the wrong type is an error and does not fall back to the default.
  const auto wrong = fw::args::or_default<std::string>(json{{"label", 1}}, "label", "show", "");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), "invalid args `label` for command `show`: not a string");
}

}  // namespace
