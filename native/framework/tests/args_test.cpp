/*
 * Checks how command arguments held as JSON become C++ values, and the exact error text when they
 * cannot. A table drives one parameterised test: a row gives the JSON, the key and the type to ask
 * for, and a helper turns that choice into a typed getter call and flattens the result to its
 * error text. Separate tests cover what error texts alone cannot show: values come through
 * unchanged, a struct is read field by field in list order, and a nested object reads its keys
 * under the same command name.
 */
#include "fw/args.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// One row of the table. `kind` stands for the C++ type to request, because a template argument
// cannot be kept in a run-time value. `name` becomes part of the test's name, so it may hold only
// letters, digits and underscores and must differ from the other rows.
struct ArgCase {
  const char* name;
  json args;
  const char* key;
  enum Kind { Text, Texts, OptionalText, Integer, Count } kind;
  const char* error;  // nullptr: accepted
};

class ArgsTable : public ::testing::TestWithParam<ArgCase> {};

// Calls the getter that c.kind selects and reduces its result to a string: empty for success, the
// error text otherwise. The lambda is generic because the getters return different result types.
// It tests the result and not the value inside, so an optional that is absent still counts as
// success.
std::string error_of(const fw::Args& args, const ArgCase& c) {
  const auto text = [](const auto& result) { return result ? std::string() : result.error(); };
  switch (c.kind) {
    case ArgCase::Text:
      return text(args.get<std::string>(c.key));
    case ArgCase::Texts:
      return text(args.get<std::vector<std::string>>(c.key));
    case ArgCase::OptionalText:
      return text(args.optional<std::string>(c.key));
    case ArgCase::Integer:
      return text(args.get<int>(c.key));
    case ArgCase::Count:
      return text(args.get<std::uint64_t>(c.key));
  }
  // Matches no expected text in the table, so a Kind added without a case above fails its row
  // instead of passing as accepted.
  return "unknown kind";
}

TEST_P(ArgsTable, ExactErrorTexts) {
  const auto& c = GetParam();
  const fw::Args args("run_bin", c.args);
  // A std::string must not be compared with a null pointer, so an accepted row is turned into the
  // empty string that error_of gives for success.
  EXPECT_EQ(error_of(args, c), c.error ? c.error : "");
}

// Null is a type error for a plain getter but counts as absent for an optional one. A fault inside
// a list names the element: ["-v", 1] reports integer `1`, not the list. The lambda at the end
// names the tests after their rows instead of numbering them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgsTable,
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
                "expected a string"},
        // JavaScript has one number type: 640.0 is a whole number; 640.5 and 2^32 are no int.
        ArgCase{"whole_float", json{{"n", 640.0}}, "n", ArgCase::Integer, nullptr},
        ArgCase{"fraction", json{{"n", 640.5}}, "n", ArgCase::Integer,
                "invalid args `n` for command `run_bin`: invalid type: floating point `640.5`, "
                "expected an integer"},
        ArgCase{"too_large", json{{"n", 4294967296LL}}, "n", ArgCase::Integer,
                "invalid args `n` for command `run_bin`: invalid type: integer `4294967296`, "
                "expected an integer"},
        ArgCase{"negative_count", json{{"n", -1}}, "n", ArgCase::Count,
                "invalid args `n` for command `run_bin`: invalid type: integer `-1`, expected a "
                "non-negative integer"},
        ArgCase{"text_as_number", json{{"n", "640"}}, "n", ArgCase::Integer,
                "invalid args `n` for command `run_bin`: invalid type: string \"640\", expected "
                "an integer"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(Args, ValuesArriveUnchanged) {
  // Splitting at spaces, unquoting or expanding variables would alter these strings. The list must
  // come back with four elements, the last of them empty.
  const json raw = {{"args", json::array({"a b", "\"q\"", "$HOME;", ""})}, {"hotkey", "Cmd+Alt+S"}};
  const fw::Args args("x", raw);
  EXPECT_EQ(*args.get<std::vector<std::string>>("args"),
            (std::vector<std::string>{"a b", "\"q\"", "$HOME;", ""}));
  // The star unwraps the result and leaves the optional, so this line demands both a successful
  // read and a present value.
  EXPECT_EQ(*args.optional<std::string>("hotkey"), std::optional<std::string>("Cmd+Alt+S"));
}

// `label` may be missing because it is an optional, and `kind` because it is read with
// field_or_default. `title` and `width` are read as plain fields and must be present, whatever
// their initialisers say.
struct Request {
  std::string title;
  std::string kind = "info";
  std::optional<std::string> label;
  int width = 0;
};

TEST(Args, AStructIsReadInOrderAndStopsAtTheFirstFault) {
  const auto read = [](const json& raw) {
    return fw::Args("message", raw)
        .read(fw::field("title", &Request::title), fw::field_or_default("kind", &Request::kind),
              fw::field("label", &Request::label), fw::field("width", &Request::width));
  };
  const auto whole = read({{"title", "T"}, {"width", 3}});
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(whole->title, "T");
  EXPECT_EQ(whole->kind, "info");  // absent: the member's own default
  EXPECT_EQ(whole->label, std::nullopt);
  EXPECT_EQ(whole->width, 3);

  // Both `title` and `width` are wrong: the first in the list is the answer.
  const auto wrong = read({{"title", 1}, {"label", nullptr}});
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(),
            "invalid args `title` for command `message`: invalid type: integer `1`, expected a "
            "string");
  // The fields before `width` read well, so the reader reaches the last one and reports it. The 0
  // in Request is no fallback for a missing key.
  const auto missing = read({{"title", "T"}, {"kind", "warning"}, {"label", "x"}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "invalid args `width` for command `message`: command message missing required key "
            "width");
}

TEST(Args, OptionsAreArgumentsOfTheirOwnNamingTheirKey) {
  const json raw = {{"path", "a"}, {"options", {{"recursive", "yes"}}}};
  const fw::Args args("mkdir", raw);
  // The nested arguments keep the outer command name: the fault below names `mkdir` and the inner
  // key `recursive`, not `options`.
  const auto options = args.object("options");
  ASSERT_TRUE(options);
  EXPECT_EQ(options->get_or<bool>("recursive", false).error(),
            "invalid args `recursive` for command `mkdir`: invalid type: string \"yes\", expected "
            "a boolean");
  // The fallback replaces only an absent key; the wrong type above stays an error although a
  // fallback was given.
  EXPECT_EQ(*options->get_or<bool>("absent", true), true);
  const json number = {{"options", 3}};
  EXPECT_EQ(fw::Args("mkdir", number).object("options").error(),
            "invalid args `options` for command `mkdir`: invalid type: integer `3`, expected a "
            "map");
  const json none = json::object();
  // An absent object succeeds, while a present value of another type, such as the 3 above, is an
  // error.
  EXPECT_TRUE(fw::Args("mkdir", none).object("options"));
}

}  // namespace
