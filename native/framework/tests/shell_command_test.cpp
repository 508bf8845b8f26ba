// Building a named command's program and argument list from the call's scope and its argument
// rule, and the addresses `open` accepts. Nothing here starts a process.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fw/plugins/shell_plugin.h"
#include "fw/testing/scratch_folder.h"
#include "fw/tool_rule.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Args = std::vector<std::string>;

// These folders need not exist on disk: they only serve as text for expanding folder variables, so
// `$APPLOG/x` has to come out as "/home/u/.local/share/app/logs/x". Changing a value here means
// changing the expected paths in the tests below.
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

// Builds a scope with this one allowed entry and leaves the deny list as constructed. A test that
// needs a denial or several entries fills a CommandScope itself, as NameLookup does.
CommandScope scope_with(json entry) {
  CommandScope scope;
  scope.allow.push_back(std::move(entry));
  return scope;
}

// The places of the tests below: "in" holds files to read, "out" takes outputs, "kept" is a
// protected folder inside "out", ".hidden" and "far" lie outside every reach.
class ShellArguments : public ::testing::Test {
 protected:
  // Folders come first, because std::ofstream does not create missing parents and would fail
  // silently here. "out/kept" also creates "out".
  void SetUp() override {
    for (const char* folder : {"in", "out/kept", "far", "in/.hidden"}) {
      fs::create_directories(scratch_ / folder);
    }
    // The file names matter: one holds a blank and shell signs, "[x].png" read as a wildcard
    // matches "x.png" rather than itself, and ".dot.png" is hidden although its folder is
    // readable.
    for (const char* file : {"in/a.png", "in/b c;$(id).png", "in/[x].png", "in/.dot.png",
                             "far/secret.png", "in/.hidden/key.png", "out/old.png"}) {
      std::ofstream(scratch_ / file) << "x";
    }
    // The two links cross the border in opposite directions. "in/link-out.png" has a readable name
    // but leads to "far", while "out/link-in.png" leads to "in/a.png", so the path expected for it
    // is that of "in/a.png".
    fs::create_symlink(scratch_ / "far" / "secret.png", scratch_ / "in" / "link-out.png");
    fs::create_symlink(scratch_ / "in" / "a.png", scratch_ / "out" / "link-in.png");
    // A folder with a picture's name, so that refusing it as an output has to come from what it is
    // and not from how it is called.
    fs::create_directories(scratch_ / "out" / "folder.png");
  }

  // Gives the decision function that path arguments are checked with. Both scopes are held by
  // shared pointers captured by value, so the function stays usable after this method has
  // returned.
  ToolPathDecider decide() const {
    auto read = std::make_shared<PathScope>(std::vector<std::string>{"$S/in/**", "$S/out/**"},
                                            std::vector<std::string>{},
                                            PathScope::Variables{{"S", scratch_.path()}});
    // The denied folder lies inside the allowed one. A path such as "out/kept/new.png" matches
    // both lists, and the tests expect the denial to win.
    auto write = std::make_shared<PathScope>(std::vector<std::string>{"$S/out/**"},
                                             std::vector<std::string>{"$S/out/kept/**"},
                                             PathScope::Variables{{"S", scratch_.path()}});
    // Any access other than Read is judged by the write scope, which is the narrower of the two.
    return [read, write](const fs::path& path, PathAccess access) {
      return (access == PathAccess::Read ? read : write)->check(path.native());
    };
  }

  // Wraps the rule in an entry named "tool" and builds the call against the scratch folder's real
  // files. The values are json and not a list of strings, so that tests can also pass a number in
  // the list or a bare text.
  Result<ProgramCall> build(const json& rule, const json& values,
                            std::optional<std::string> cwd = std::nullopt) const {
    json entry = {{"name", "tool"}, {"cmd", "/opt/tool"}, {"args", rule}};
    return build_program_call(scope_with(entry), "tool", values, cwd, test_folders(), decide());
  }

  // Gives an absolute path below the scratch folder. A value that must be relative, or must start
  // with a sign such as "|", has to be written out without this helper.
  std::string at(const char* relative) const { return (scratch_ / relative).string(); }

  testing::ScratchFolder scratch_;
};

// A rule as written in the configuration.
json rule(const char* text) {
  // Malformed text throws here, so a typing error in a test's rule shows up as an exception and is
  // not mistaken for a refusal.
  return json::parse(text);
}

// Accepted rows are compared with the complete argument list, because the rule puts its own tokens
// around the caller's: passing only the output path yields "-dSAFER", the path, "-x", ".*".
TEST_F(ShellArguments, ShapesOfARule) {
  // A name ending in "=" takes its value in the same token, other options take the tokens after
  // them. "-s" takes two values in a fixed order, "-Z" takes one value that may have either of two
  // forms, and "-i" brings two tokens of its own that go before it.
  const json options = rule(R"({
    "first": ["-dSAFER"],
    "last": ["-x", ".*"],
    "options": {
      "-y": true,
      "-crf": {"pattern": "[0-9]{1,2}"},
      "-q=": {"pattern": "[0-9]+-[0-9]+"},
      "-i": {"path": "read", "before": ["-protocol_whitelist", "file"]},
      "-s": {"values": [{"literal": "format"}, {"pattern": "png|jpe?g"}]},
      "-Z": {"one_of": [{"literal": "-"}, {"path": "write"}]}
    },
    "operands": [{"literal": "convert", "optional": true}, {"path": "write"}]
  })");
  struct Case {
    const char* what;
    std::vector<std::string> values;
    std::optional<std::vector<std::string>> want;  // nothing: refused
  };
  const std::string a = at("in/a.png");
  const std::string o = at("out/new.png");
  // Values must match as a whole. "-q=60-100" leaves "60-100" for the pattern and passes, "-q=60"
  // lacks the second number, and "23\n" fails although its first two characters fit. With two
  // paths as operands, the first skips the optional "convert" and fills the write operand, which
  // leaves no place for the second.
  const std::vector<Case> cases = {
      {"fixed tokens first and last", {o}, Args{"-dSAFER", o, "-x", ".*"}},
      {"a flag, a value, a joined value",
       {"-y", "-crf", "23", "-q=60-100", o},
       Args{"-dSAFER", "-y", "-crf", "23", "-q=60-100", o, "-x", ".*"}},
      {"tokens put before an option",
       {"-i", a, o},
       Args{"-dSAFER", "-protocol_whitelist", "file", "-i", a, o, "-x", ".*"}},
      {"an optional operand may stand or not",
       {"convert", o},
       Args{"-dSAFER", "convert", o, "-x", ".*"}},
      {"one of several values", {"-Z", "-", o}, Args{"-dSAFER", "-Z", "-", o, "-x", ".*"}},
      {"one of several values: a path", {"-Z", o, o}, Args{"-dSAFER", "-Z", o, o, "-x", ".*"}},
      {"an option the rule does not name", {"-f", "data", o}, std::nullopt},
      {"a value that does not match", {"-crf", "23;rm", o}, std::nullopt},
      {"a value with a line feed after it", {"-crf", "23\n", o}, std::nullopt},
      {"an option without its value", {o, "-crf"}, std::nullopt},
      {"a joined value that does not match", {"-q=60", o}, std::nullopt},
      {"the same flag joined to text", {"-yes", o}, std::nullopt},
      {"a second operand", {o, o}, std::nullopt},
      {"no operand", {"-y"}, std::nullopt},
      {"a literal in the wrong place", {o, "convert"}, std::nullopt},
      {"the literal of a two-value option wrong", {"-s", "size", "png", o}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto built = build(options, c.values);
    if (c.want) {
      // Has to stop the test here: the next line reads the built call, which does not exist after
      // a refusal.
      ASSERT_TRUE(built.has_value()) << built.error();
      EXPECT_EQ(built->args, *c.want);
    } else {
      EXPECT_FALSE(built.has_value());
    }
  }
  // "jpeg" fits the alternative "jpe?g", and both values follow the option in the order in which
  // the rule lists them.
  auto two = build(options, {"-s", "format", "jpeg", o});
  ASSERT_TRUE(two.has_value()) << two.error();
  EXPECT_EQ(two->args, (Args{"-dSAFER", "-s", "format", "jpeg", o, "-x", ".*"}));
}

// Each refused row pairs one bad path with a good one, so the refusal can only come from the path
// the row is named after.
TEST_F(ShellArguments, PathsStayWhereTheWindowReaches) {
  // The operand is passed before the option, so the rows also show that options may follow
  // operands and that the caller's order is kept.
  const json read_write = rule(R"({"options": {"-o": {"path": "write"}},
                                   "operands": [{"path": "read"}]})");
  struct Case {
    const char* what;
    std::string input;
    std::string output;
    // These can differ from what was passed in: the program gets the resolved path, so that it
    // opens the very file that was checked.
    std::optional<std::pair<std::string, std::string>> want;  // the paths the program gets
  };
  const std::string a = at("in/a.png");
  const std::string o = at("out/new.png");
  // "in/../far/secret.png" begins with a readable folder and still ends in "far", so comparing the
  // start of the text would not be enough. The row with the NUL builds it from a std::string of
  // length 1, because a plain literal would end at the NUL and add nothing.
  const std::vector<Case> cases = {
      {"a file read, a new file written", a, o, std::pair{a, o}},
      {"blanks, quotes and shell signs are plain characters", at("in/b c;$(id).png"), o,
       std::pair{at("in/b c;$(id).png"), o}},
      {"an existing output is replaced", a, at("out/old.png"), std::pair{a, at("out/old.png")}},
      {"a link leading in is passed resolved", at("out/link-in.png"), o, std::pair{a, o}},
      {"a link leading out", at("in/link-out.png"), o, std::nullopt},
      {"a file outside", at("far/secret.png"), o, std::nullopt},
      {"a hidden file", at("in/.dot.png"), o, std::nullopt},
      {"a file in a hidden folder", at("in/.hidden/key.png"), o, std::nullopt},
      {"a missing input", at("in/none.png"), o, std::nullopt},
      {"a folder to read", at("in"), o, std::nullopt},
      {"a relative input", "in/a.png", o, std::nullopt},
      {"a protocol in place of a file", "concat:" + a, o, std::nullopt},
      {"a pipe in place of a file", "pipe:0", o, std::nullopt},
      {"a command in place of a file", "|id", o, std::nullopt},
      {"a climb out", at("in/../far/secret.png"), o, std::nullopt},
      {"an input the window may only write", at("out/kept/x.png"), o, std::nullopt},
      {"an output where the window only reads", a, at("in/new.png"), std::nullopt},
      {"an output in a protected folder", a, at("out/kept/new.png"), std::nullopt},
      {"an output that is a folder", a, at("out/folder.png"), std::nullopt},
      {"an output outside", a, at("far/new.png"), std::nullopt},
      {"a hidden output", a, at("out/.bashrc"), std::nullopt},
      {"an output with a NUL", a, o + std::string(1, '\0') + "x", std::nullopt},
      {"a device as output", a, "/dev/sda", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto built = build(read_write, {c.input, "-o", c.output});
    if (c.want) {
      ASSERT_TRUE(built.has_value()) << built.error();
      EXPECT_EQ(built->args, (Args{c.want->first, "-o", c.want->second}));
    } else {
      // Reading the error is only valid once the call is known to be refused, hence the assertion
      // that ends the test.
      ASSERT_FALSE(built.has_value());
      // Refusals name the place in the list, never the value (a path of the user's).
      EXPECT_EQ(built.error().find(scratch_.path().string()), std::string::npos);
      // Catches a quoted value by its beginning, for the row that puts "concat:" before a path.
      EXPECT_EQ(built.error().find("concat"), std::string::npos);
    }
  }
}

TEST_F(ShellArguments, TemplatesWildcardsAndWorkingFolders) {
  const std::string o = at("out/new.png");
  // A program that reads "%" as a template gets "%%" for each "%" of a real name.
  const json percent = rule(R"({"options": {"-o=": {"path": "write", "percent": true}},
                                "operands": [{"path": "read", "glob": true}]})");
  // The folder on disk has a single "%". The output below it is passed as "50%% off", is looked up
  // under the real name, and reaches the program still doubled.
  fs::create_directories(scratch_ / "out" / "50% off");
  auto doubled = build(percent, {at("in/a.png"), "-o=" + at("out/50%% off/x.png")});
  ASSERT_TRUE(doubled.has_value()) << doubled.error();
  EXPECT_EQ(doubled->args.back(), "-o=" + at("out/50%% off/x.png"));
  // "out/50% off/x.png" names a folder that exists and is refused all the same, because a lone "%"
  // would start a template.
  for (const auto& output : {"out/page%d.png", "%pipe%id", "out/50% off/x.png", "|id"}) {
    EXPECT_FALSE(build(percent, {at("in/a.png"), "-o=" + at(output)})) << output;
  }
  // In the loop the scratch folder stands before each name. Here the value itself begins with "%".
  EXPECT_FALSE(build(percent, {at("in/a.png"), "-o=%pipe%id"}));
  // A name with wildcards passes while no hidden entry beside it matches them: the program would
  // read that entry if the named file went away after the check.
  EXPECT_TRUE(build(percent, {at("in/[x].png"), "-o=" + o}));
  // The next steps build on each other. Read as a wildcard, "[.]a.png" matches ".a.png". The call
  // passes while no such entry exists, and the same call is refused once the hidden file has been
  // created. Each stream is a temporary that closes at the end of its statement, so the file is
  // there before the check.
  std::ofstream(scratch_ / "in" / "[.]a.png") << "x";
  EXPECT_TRUE(build(percent, {at("in/[.]a.png"), "-o=" + o}));
  std::ofstream(scratch_ / "in" / ".a.png") << "x";
  EXPECT_FALSE(build(percent, {at("in/[.]a.png"), "-o=" + o}));

  // The rule's "cwd" says which access the working folder needs, and an operand marked "in_cwd" is
  // a bare name placed in that folder: "page" with the folder "out" becomes the absolute path of
  // "out/page".
  const json in_folder = rule(R"({"cwd": "write",
                                  "operands": [{"path": "read"}, {"path": "write", "in_cwd": true}]})");
  auto named = build(in_folder, {at("in/a.png"), "page"}, at("out"));
  ASSERT_TRUE(named.has_value()) << named.error();
  EXPECT_EQ(named->args, (Args{at("in/a.png"), at("out/page")}));
  EXPECT_EQ(named->cwd, scratch_ / "out");
  // A name the program would read as an option ("-h" prints a help and writes nothing).
  for (const auto& name : {"../far/x", "sub/x", "", "..", "-h", "--help"}) {
    EXPECT_FALSE(build(in_folder, {at("in/a.png"), name}, at("out"))) << name;
  }
  // Three ways for a working folder to fail a rule that asks for "write": it can only be read, it
  // lies outside every reach, or it is relative.
  EXPECT_FALSE(build(in_folder, {at("in/a.png"), "page"}, at("in")));  // read only
  EXPECT_FALSE(build(in_folder, {at("in/a.png"), "page"}, at("far")));
  EXPECT_FALSE(build(in_folder, {at("in/a.png"), "page"}, "out"));
  // A rule without a working folder takes none.
  EXPECT_FALSE(build(percent, {at("in/a.png"), "-o=" + o}, at("out")));
}

// Secret options leave the argument list; their tokens wait for the argument file, which takes
// the place of the first of them.
TEST_F(ShellArguments, SecretsStayOffTheArgumentList) {
  // Covers both spellings of a secret option: "-p=" moves one token to the secrets, "-k" moves its
  // name and its value as two.
  const json gs = rule(R"({"first": ["-dSAFER"], "argument_file": "@",
    "options": {"-q": true, "-p=": {"pattern": "[0-9a-f]+", "secret": true},
                "-k": {"values": [{"pattern": "[a-z]+"}], "secret": true}},
    "operands": [{"path": "read"}]})");
  auto built = build(gs, {"-q", "-p=0a", "-k", "key", at("in/a.png")});
  ASSERT_TRUE(built.has_value()) << built.error();
  EXPECT_EQ(built->args, (Args{"-dSAFER", "-q", at("in/a.png")}));
  EXPECT_EQ(built->secrets, (Args{"-p=0a", "-k", "key"}));
  // An index into the argument list without the secrets. Two tokens, "-dSAFER" and "-q", stand
  // before the first secret, so the argument file's token belongs at position 2, ahead of the
  // input path.
  EXPECT_EQ(built->secrets_at, 2U);
  EXPECT_EQ(built->argument_file, "@");
  // A secret is checked like any value, and its refusal never quotes it.
  auto refused = build(gs, {"-p=NOT HEX", at("in/a.png")});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().find("NOT HEX"), std::string::npos);
}

TEST_F(ShellArguments, SeparatorsProgramsAndNoArguments) {
  // The value of a "program" option is no free path: it has to equal the configured one after its
  // folder variable is expanded, which is why "/usr/bin/ffmpeg" is refused below.
  const json download = rule(R"({"first": ["--ignore-config"],
    "options": {"--ffmpeg-location": {"program": "$APPDATA/lib/ffmpeg/ffmpeg"}, "-j": true},
    "separator": "--", "operands": [{"pattern": "https?://[^\\s]+"}]})");
  const std::string ffmpeg = "/home/u/.local/share/app/lib/ffmpeg/ffmpeg";
  struct Case {
    std::vector<std::string> values;
    bool accepted;
  };
  // With a separator in the rule, operands count only after "--". In {"--", "--exec"} the second
  // token is therefore an operand and fails the address pattern, and {"-j", "--"} is refused
  // because the operand is missing.
  for (const auto& c : std::vector<Case>{
           {{"-j", "--", "https://v.example/a"}, true},
           {{"--ffmpeg-location", ffmpeg, "--", "https://v.example/a"}, true},
           {{"-j", "https://v.example/a"}, false},        // the address needs the separator
           {{"--", "-j", "https://v.example/a"}, false},  // after it no option counts
           {{"--", "--exec"}, false},
           {{"--ffmpeg-location", "/usr/bin/ffmpeg", "--", "https://v.example/a"}, false},
           {{"--exec", "id", "--", "https://v.example/a"}, false},
           {{"--", "file:///etc/passwd"}, false},
           {{"-j", "--"}, false},
       }) {
    SCOPED_TRACE(json(c.values).dump());
    auto built = build(download, c.values);
    // The condition in the message is needed: the check can also fail because a call was wrongly
    // accepted, and then there is no error to read.
    EXPECT_EQ(built.has_value(), c.accepted) << (built ? "" : built.error());
    if (built) {
      EXPECT_EQ(built->args.front(), "--ignore-config");
    }
  }
  // No rule, or false: no argument at all.
  for (const json& none : {json(false), json(nullptr)}) {
    // An empty list is still accepted without a rule, while a single value is already too many.
    EXPECT_TRUE(build(none, json::array()));
    EXPECT_FALSE(build(none, {"x"}));
  }
  // Arguments are texts in a list.
  EXPECT_FALSE(build(rule(R"({"operands": [{"pattern": ".*"}]})"), {1}));
  // A bare text is not split at its blanks into arguments, it is refused.
  EXPECT_FALSE(build(rule(R"({"operands": [{"pattern": ".*"}]})"), "a b"));
}

// Mistakes in a rule are found when it is parsed, before any call. Only the start of the message
// is compared, the place in the configuration, so the wording after it may change.
TEST(ShellToolRule, Refusals) {
  struct Case {
    const char* text;
    const char* where;
  };
  // Several rows hold parts that are valid alone but not together: "in_cwd" without a "cwd",
  // "percent" on a pattern instead of a path, "secret" without an "argument_file". A flag is
  // written as true, so false is refused, and "secret": 1 is refused because it is not a boolean.
  for (const auto& c : std::vector<Case>{
           {R"([{"validator": ".*"}])", "args"},
           {R"({"options": {"-a": {"pattern": "("}}})", "args.options.-a.pattern"},
           {R"({"options": {"-a": {"path": "rw"}}})", "args.options.-a.path"},
           {R"({"options": {"-a": false}})", "args.options.-a"},
           {R"({"options": {"-a=": true}})", "args.options.-a="},
           {R"({"options": {"-a": {"pattern": "x", "literal": "y"}}})", "args.options.-a"},
           {R"({"options": {"-a": {"pattern": "x", "percent": true}}})", "args.options.-a"},
           {R"({"operands": [{"path": "write", "in_cwd": true}]})", "args.operands"},
           {R"({"operands": [{"program": "tool"}]})", "args.operands[0].program"},
           {R"({"cwd": "both"})", "args.cwd"},
           {R"({"options": {"-p=": {"pattern": ".+", "secret": true}}})", "args.options.-p="},
           {R"({"options": {"-p=": {"pattern": ".+", "secret": 1}}, "argument_file": "@"})",
            "args.options.-p="},
           {R"({"argument_file": ""})", "args.argument_file"},
           {R"({"extra": 1})", "args.extra"},
       }) {
    auto parsed = parse_tool_rule(json::parse(c.text));
    ASSERT_FALSE(parsed.has_value()) << c.text;
    EXPECT_TRUE(parsed.error().starts_with(c.where)) << parsed.error();
  }
}

TEST(ShellNamedCommand, NameLookup) {
  CommandScope scope;
  scope.allow = {json{{"name", "a"}, {"cmd", "/bin/a"}, {"args", false}},
                 json{{"path", "$HOME/**"}},  // an entry of another kind is skipped
                 json{{"name", "b"}, {"cmd", "/bin/b"}, {"args", false}},
                 json{{"name", "c"}, {"cmd", "/bin/c"}, {"args", false}}};
  // The denial carries only a name, which is enough to take "c" out although its allowed entry is
  // complete.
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
    // An empty decision function is enough here, since no entry has a rule that contains a path.
    auto built = build_program_call(scope, c.name, json::array(), std::nullopt, test_folders(), {});
    if (c.program) {
      ASSERT_TRUE(built.has_value()) << built.error();
      EXPECT_EQ(built->program, *c.program);
    } else {
      ASSERT_FALSE(built.has_value());
      // A denied name and an unknown one get the same message, so the caller cannot tell from it
      // which names are configured.
      EXPECT_EQ(built.error(),
                std::string("program not allowed on the configured scope: ") + c.name);
    }
  }
  auto empty =
      build_program_call(CommandScope{}, "a", json::array(), std::nullopt, test_folders(), {});
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error(), "program not allowed on the configured scope: a");
}

TEST(ShellNamedCommand, ProgramPaths) {
  struct Case {
    // Held as json so that one row can give null, which counts as naming no program.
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
    // The entry has no "args" at all, which goes together with the empty argument list passed
    // below.
    json entry = {{"name", "tool"}, {"cmd", c.cmd}};
    auto built = build_program_call(scope_with(entry), "tool", json::array(), std::nullopt,
                                    test_folders(), {});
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
