/*
 * Checks what CommandArgs answers when a command's JSON arguments are read as a text, a list of
 * texts or an optional text. A table of cases drives one parameterized test, which calls the
 * accessor the case asks for and compares the error text word for word. A separate test checks
 * that accepted values come through unaltered.
 */
#include "command_args.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using nlohmann::json;

// The name becomes the last part of the test's name, so it has to be unique and made of letters,
// digits and underscores, as GoogleTest requires.
struct ArgCase {
  const char* name;
  json args;
  const char* key;
  // Selects the accessor under test; a new accessor needs a value here and a case in the switch.
  enum Kind { Text, Texts, OptionalText } kind;
  const char* error;  // nullptr: accepted
};

class CommandArgsTable : public ::testing::TestWithParam<ArgCase> {};

TEST_P(CommandArgsTable, ExactErrorTexts) {
  const auto& c = GetParam();
  CommandArgs args("run_bin", c.args);
  // Stays empty when the accessor succeeds, which is how an accepted case is recognised below.
  std::string error;
  switch (c.kind) {
    case ArgCase::Text:
      if (auto r = args.text(c.key); !r) error = r.error();
      break;
    case ArgCase::Texts:
      if (auto r = args.texts(c.key); !r) error = r.error();
      break;
    case ArgCase::OptionalText:
      if (auto r = args.optional_text(c.key); !r) error = r.error();
      break;
  }
  // The null check comes first because a null error text cannot be compared as a string.
  if (c.error) {
    EXPECT_EQ(error, c.error);
  } else {
    EXPECT_EQ(error, "");
  }
}

// Absent and null are told apart for a required text: absent is a missing key, null is a wrong
// type. An optional text accepts both but still refuses false. Arguments that are no object, such
// as ["x"], read as if the key were missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandArgsTable,
    ::testing::Values(
        ArgCase{
            "absent", json::object(), "bin", ArgCase::Text,
            "invalid args `bin` for command `run_bin`: command run_bin missing required key bin"},
        ArgCase{
            "not_an_object", json::array({"x"}), "bin", ArgCase::Text,
            "invalid args `bin` for command `run_bin`: command run_bin missing required key bin"},
        ArgCase{"null_is_a_type_error", json{{"bin", nullptr}}, "bin", ArgCase::Text,
                "invalid args `bin` for command `run_bin`: invalid type: null, expected a string"},
        ArgCase{"number", json{{"bin", 7}}, "bin", ArgCase::Text,
                "invalid args `bin` for command `run_bin`: invalid type: integer `7`, expected a "
                "string"},
        ArgCase{
            "key_is_case_sensitive", json{{"Bin", "/x"}}, "bin", ArgCase::Text,
            "invalid args `bin` for command `run_bin`: command run_bin missing required key bin"},
        ArgCase{"text_ok", json{{"bin", "/x"}, {"extra", 1}}, "bin", ArgCase::Text, nullptr},
        ArgCase{"empty_list_ok", json{{"args", json::array()}}, "args", ArgCase::Texts, nullptr},
        ArgCase{"number_in_list", json{{"args", json::array({"-v", 1})}}, "args", ArgCase::Texts,
                "invalid args `args` for command `run_bin`: invalid type: integer `1`, expected a "
                "string"},
        ArgCase{"list_as_text", json{{"args", "-v"}}, "args", ArgCase::Texts,
                "invalid args `args` for command `run_bin`: invalid type: string \"-v\", expected "
                "a sequence"},
        ArgCase{"optional_absent", json::object(), "oldHotkey", ArgCase::OptionalText, nullptr},
        ArgCase{"optional_null", json{{"oldHotkey", nullptr}}, "oldHotkey", ArgCase::OptionalText,
                nullptr},
        ArgCase{"optional_wrong_type", json{{"oldHotkey", false}}, "oldHotkey",
                ArgCase::OptionalText,
                "invalid args `oldHotkey` for command `run_bin`: invalid type: boolean `false`, "
                "expected a string"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(CommandArgs, ValuesArriveUnchanged) {
  // Spaces, quotes, a dollar sign and an empty string would reveal trimming, unquoting, variable
  // expansion or dropped elements.
  const json raw = {{"args", json::array({"a b", "\"q\"", "$HOME;", ""})}, {"hotkey", "Cmd+Alt+S"}};
  CommandArgs args("x", raw);
  EXPECT_EQ(*args.texts("args"), (std::vector<std::string>{"a b", "\"q\"", "$HOME;", ""}));
  EXPECT_EQ(*args.optional_text("hotkey"), std::optional<std::string>("Cmd+Alt+S"));
}

}  // namespace
}  // namespace vantorel
