// Building a named command's program and argument list from the call's scope, and the
// addresses `open` accepts. Nothing here starts a process.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fw/plugins/shell_plugin.h"

namespace fw {
namespace {

using nlohmann::json;
using Args = std::vector<std::string>;

Folders test_folders() {
  Folders folders;
  folders.home = "/home/u";
  folders.data = "/home/u/.local/share";
  folders.app_data = "/home/u/.local/share/app";
  folders.app_config = "/home/u/.config/app";
  folders.app_cache = "/home/u/.cache/app";
  folders.app_log = "/home/u/.local/share/app/logs";
  folders.temp = "/tmp/app-1000";
  folders.resource = "/opt/app";
  return folders;
}

CommandScope scope_with(json entry) {
  CommandScope scope;
  scope.allow.push_back(std::move(entry));
  return scope;
}

json named(json rule) {
  json entry = {{"name", "tool"}, {"cmd", "/opt/tool"}};
  if (!rule.is_discarded()) entry["args"] = std::move(rule);
  return entry;
}

json validator(std::string pattern, std::optional<bool> raw = std::nullopt) {
  json position = {{"validator", std::move(pattern)}};
  if (raw) position["raw"] = *raw;
  return position;
}

TEST(ShellNamedCommand, ArgumentRules) {
  struct Case {
    const char* what;
    json rule;  // discarded: no "args" key at all
    json values;
    std::optional<Args> want;           // the arguments, or
    std::string error = std::string();  // the error text
  };
  const json any = json::value_t::discarded;
  const std::vector<Case> cases = {
      {"a tool command passes every value as one argument, in order",
       true,
       {"a b", "", "\"q\"", "$X", "a;b", "l1\nl2"},
       Args{"a b", "", "\"q\"", "$X", "a;b", "l1\nl2"}},
      {"a tool command with no values starts without arguments", true, json::array(), Args{}},
      {"null values count as none", true, nullptr, Args{}},
      {"args false passes nothing", false, {"dropped"}, Args{}},
      {"no args rule passes nothing", any, {"dropped"}, Args{}},
      {"literal positions take the literal whatever the page passed",
       json::array({"-s", "format"}),
       {"--evil", "x"},
       Args{"-s", "format"}},
      {"a validator position takes the page's value at its own place",
       json::array({"-r", validator(".*", true), "."}),
       {"ignored", "out.zip", "ignored"},
       Args{"-r", "out.zip", "."}},
      {"values beyond the last position are dropped",
       json::array({"x", validator(".*", true)}),
       {"0", "1", "2", "3"},
       Args{"x", "1"}},
      {"raw validators match the whole value too",
       json::array({validator("png|jpe?g", true)}),
       {"jpeg"},
       Args{"jpeg"}},
      {"a raw validator that matches only part of the value refuses",
       json::array({validator("png|jpe?g", true)}),
       {"format=png;"},
       std::nullopt,
       "argument 0 of `tool` does not match its validator"},
      {"a raw validator that matches nowhere refuses",
       json::array({validator("png|jpe?g", true)}),
       {"gif"},
       std::nullopt,
       "argument 0 of `tool` does not match its validator"},
      {"a raw validator is anchored against a trailing line feed",
       json::array({validator("png", true)}),
       {"png\n--out"},
       std::nullopt,
       "argument 0 of `tool` does not match its validator"},
      {"non-raw validators must match the whole value",
       json::array({validator("png|jpg", false)}),
       {"x.png"},
       std::nullopt,
       "argument 0 of `tool` does not match its validator"},
      {"raw defaults to false",
       json::array({validator("a")}),
       {"ba"},
       std::nullopt,
       "argument 0 of `tool` does not match its validator"},
      {"a whole match accepts the longer alternative",
       json::array({validator("a|ab", false)}),
       {"ab"},
       Args{"ab"}},
      {"a whole match does not let a trailing line feed through",
       json::array({validator("[0-9]+", false)}),
       {"123\n"},
       std::nullopt,
       "argument 0 of `tool` does not match its validator"},
      {"a value that is only an option is refused by an anchored validator",
       json::array({"-r", validator("[^-].*", false)}),
       {"x", "-TT"},
       std::nullopt,
       "argument 1 of `tool` does not match its validator"},
      {"a missing value refuses the call",
       json::array({"-r", validator(".*", true)}),
       {"x"},
       std::nullopt,
       "argument 1 of `tool` is missing"},
      {"a value that is no text refuses the call",
       true,
       {"1", 2},
       std::nullopt,
       "invalid args `args`: every argument must be a text"},
      {"values that are no list refuse the call", true, "a b", std::nullopt,
       "invalid args `args`: expected a list of texts"},
      {"a broken validator refuses",
       json::array({validator("(", false)}),
       {"x"},
       std::nullopt,
       "the validator of argument 0 of `tool` is invalid"},
      {"a position of another kind refuses",
       json::array({42}),
       {"x"},
       std::nullopt,
       "the named command `tool` has an invalid argument rule"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto built = build_program_call(scope_with(named(c.rule)), "tool", c.values, test_folders());
    if (c.want) {
      ASSERT_TRUE(built.has_value()) << built.error();
      EXPECT_EQ(built->args, *c.want);
      EXPECT_EQ(built->program, "/opt/tool");
    } else {
      ASSERT_FALSE(built.has_value());
      EXPECT_TRUE(built.error().starts_with(c.error)) << built.error();
    }
  }
}

TEST(ShellNamedCommand, RefusalsNeverQuoteThePagesValues) {
  const std::string secret = "password=hunter2";
  for (const auto& rule :
       {json::array({validator("^x$", true)}), json::array({"-p", validator(".*"), "y"})}) {
    auto built = build_program_call(scope_with(named(rule)), "tool", {secret}, test_folders());
    ASSERT_FALSE(built.has_value());
    EXPECT_EQ(built.error().find("hunter2"), std::string::npos) << built.error();
  }
}

TEST(ShellNamedCommand, NameLookup) {
  CommandScope scope;
  scope.allow = {json{{"name", "a"}, {"cmd", "/bin/a"}, {"args", true}},
                 json{{"path", "$HOME/**"}},  // an entry of another kind is skipped
                 json{{"name", "b"}, {"cmd", "/bin/b"}, {"args", true}},
                 json{{"name", "c"}, {"cmd", "/bin/c"}, {"args", true}}};
  scope.deny = {json{{"name", "c"}}};
  struct Case {
    const char* name;
    std::optional<std::string> program;
  };
  for (const auto& c : std::vector<Case>{{"a", "/bin/a"},
                                         {"b", "/bin/b"},
                                         {"c", std::nullopt},  // denied wins over allowed
                                         {"A", std::nullopt},
                                         {"", std::nullopt},
                                         {"exec-gs", std::nullopt}}) {
    SCOPED_TRACE(c.name);
    auto built = build_program_call(scope, c.name, json::array(), test_folders());
    if (c.program) {
      ASSERT_TRUE(built.has_value()) << built.error();
      EXPECT_EQ(built->program, *c.program);
    } else {
      ASSERT_FALSE(built.has_value());
      EXPECT_EQ(built.error(),
                std::string("program not allowed on the configured scope: ") + c.name);
    }
  }
  auto empty = build_program_call(CommandScope{}, "a", json::array(), test_folders());
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error(), "program not allowed on the configured scope: a");
}

TEST(ShellNamedCommand, ProgramPaths) {
  struct Case {
    json cmd;
    std::optional<std::string> program;
    std::string error = std::string();
  };
  const std::vector<Case> cases = {
      {"$APPDATA/lib/ffmpeg/ffmpeg", "/home/u/.local/share/app/lib/ffmpeg/ffmpeg"},
      {"$RESOURCE/bin/open", "/opt/app/bin/open"},
      {"$APPLOG/x", "/home/u/.local/share/app/logs/x"},
      {"$TEMP/x", "/tmp/app-1000/x"},
      {"/usr/bin/zip", "/usr/bin/zip"},
      // Never looked up on PATH nor against the working folder a page may choose.
      {"zip", std::nullopt, "the program of `tool` is not an absolute path"},
      {"bin/kill-all.sh", std::nullopt, "the program of `tool` is not an absolute path"},
      {"./tool", std::nullopt, "the program of `tool` is not an absolute path"},
      {"$NOPE/x", std::nullopt, "the program of `tool` names an unknown folder variable $NOPE"},
      {"$appdata/x", std::nullopt,
       "the program of `tool` names an unknown folder variable $appdata"},
      {nullptr, std::nullopt, "the named command `tool` names no program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmd.dump());
    json entry = {{"name", "tool"}, {"cmd", c.cmd}, {"args", true}};
    auto built = build_program_call(scope_with(entry), "tool", json::array(), test_folders());
    if (c.program) {
      ASSERT_TRUE(built.has_value()) << built.error();
      EXPECT_EQ(built->program, *c.program);
    } else {
      ASSERT_FALSE(built.has_value());
      EXPECT_EQ(built.error(), c.error);
    }
  }
}

TEST(ShellOpen, OnlyMailPhoneAndWebAddresses) {
  struct Case {
    const char* address;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"https://example.com", true},
      {"http://example.com/path?q=1", true},
      {"https://ex", true},
      {"mailto:someone@example.com", true},
      {"tel:+15551234", false},  // "\w" right after "tel:" rules out the "+"
      {"tel:5551234", true},
      {"https://a", false},  // one character after the "://\w" part is required
      {"https://", false},
      {"https:///etc/passwd", false},
      {"HTTPS://example.com", false},
      {" https://example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"smb://server/share", false},
      {"mailto:", false},
      {"/usr/bin/xterm", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(open_address_allowed(c.address), c.allowed) << c.address;
  }
}

}  // namespace
}  // namespace fw
