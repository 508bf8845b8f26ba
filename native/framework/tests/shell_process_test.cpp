// The shell plugin's commands with real child processes: the fixture program argv_echo shows
// what each child received, and its marker file tells whether a child was started at all.
#include <fmt/format.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fw/event_bus.h"
#include "fw/plugins/shell_plugin.h"
#include "fw/process.h"
#include "fw/testing/calls.h"
#include "fw/testing/scratch_folder.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawn below, to start a
// process that the plugin knows nothing of.
extern char** environ;

namespace fw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What a call was answered with.
struct Answer {
  // `call` fills exactly one of the two, so a test may check either one to learn how the call
  // ended.
  std::optional<json> value;
  std::optional<std::string> error;
};

using testing::pump_until;

// One child's events, in the order they came.
struct ChildEvents {
  // Both outputs, the errors and the end share one list, so the order between kinds can be checked
  // as well.
  std::vector<json> all;
  // Puts the text of one kind together and loses where the pieces were cut, for tests that care
  // only about the whole. The data must be text: with "terminated", whose data is an object, the
  // conversion would throw.
  std::string joined(const std::string& kind) const {
    std::string text;
    for (const auto& event : all) {
      if (event["kind"] == kind) text += event["data"].get<std::string>();
    }
    return text;
  }
  // Keeps each event's text separate, for tests of where the output is cut.
  std::vector<std::string> pieces(const std::string& kind) const {
    std::vector<std::string> found;
    for (const auto& event : all) {
      if (event["kind"] == kind) found.push_back(event["data"].get<std::string>());
    }
    return found;
  }
  // Looks at the last event only, so anything arriving after the end would make this false again.
  bool terminated() const { return !all.empty() && all.back()["kind"] == "terminated"; }
};

// Commands go to the plugin through `calls`, and their answers come back as an Answer. What
// spawned children do arrives separately, as events on the bus that `listen` collects by channel,
// so a test of a spawned child usually listens, calls, and then pumps until the expected event is
// there.
class ShellProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // The marker's path goes into this process's environment before any child is started, because
    // children learn from there where to leave it.
    marker = root / "started";
    ::setenv("ARGV_ECHO_MARKER", marker.c_str(), 1);

    folders.home = root / "home";
    folders.app_data = root / "appdata";
    folders.resource = root / "resource";
    folders.temp = root / "tmp";
    // The folder for the link has to exist before the link is made. `folders.temp` is created
    // empty, and the test of secrets later relies on that.
    for (const auto& folder : {folders.home, folders.app_data / "lib" / "echo", folders.temp}) {
      fs::create_directories(folder);
    }
    // Puts the fixture program below the app's data folder, so that "exec-echo" is reached through
    // a folder variable like an installed tool.
    fs::create_symlink(FW_ARGV_ECHO, folders.app_data / "lib" / "echo" / "argv_echo");

    // Any text at all, as many as given: the rule that lets the awkward values through whole.
    const auto any_texts = json::parse(
        R"({"cwd": "read", "operands": [{"pattern": "(?s).*", "optional": true, "repeat": true}]})");
    // "exec-missing" names a path that is never created: it passes the scope and fails only at the
    // start. In "echo-pair" the leading "-r" is an operand with a fixed text and not an option,
    // and the pattern "[^-].*" keeps anything that looks like an option out of the second place.
    scope.allow = {
        json{{"name", "exec-echo"}, {"cmd", "$APPDATA/lib/echo/argv_echo"}, {"args", any_texts}},
        json{{"name", "echo-pair"},
             {"cmd", FW_ARGV_ECHO},
             {"args", json::parse(R"({"operands": [{"literal": "-r"}, {"pattern": "[^-].*"},
                                      {"literal": "."}, {"prefix": "-i@", "pattern": ".+"}]})")}},
        json{{"name", "exec-cat"},
             {"cmd", FW_ARGV_ECHO},
             {"args", json::parse(R"({"first": ["--cat"]})")}},
        json{{"name", "exec-missing"}, {"cmd", "$APPDATA/lib/missing/tool"}, {"args", any_texts}},
        json{{"name", "exec-secret"},
             {"cmd", FW_ARGV_ECHO},
             {"args", json::parse(R"({"first": ["--expand"], "argument_file": "@",
                                      "options": {"-p=": {"pattern": "<[0-9a-f]+>", "secret": true}},
                                      "operands": [{"pattern": "[a-z]+"}]})")}},
    };

    // Records the address and reports success at once, so that no test opens a real browser or
    // mail program.
    ShellSettings settings;
    settings.open_address = [this](const std::string& address, std::function<void(Status)> done) {
      opened.push_back(address);
      done({});
    };
    plugin = std::make_unique<ShellPlugin>(std::move(settings));
    // Pages of this window reach everything below the test's folder.
    auto reach =
        std::make_shared<PathScope>(std::vector<std::string>{"$R/**"}, std::vector<std::string>{},
                                    PathScope::Variables{{"R", root}});
    // Gives every window the same reach for reading and writing alike. The tests that tell windows
    // apart therefore depend on who owns a child and not on paths.
    reach_of = [reach](const std::string&) {
      return [reach](const fs::path& path, PathAccess) { return reach->check(path.native()); };
    };
    plugin->attach(events, folders, reach_of);
  }

  // Ends the plugin while the bus it was attached to still exists, and takes the marker's variable
  // out of the environment before the next test.
  void TearDown() override {
    plugin.reset();
    ::unsetenv("ARGV_ECHO_MARKER");
  }

  // Sends one command and returns its answer once it has come (or what there is at the limit).
  Answer call(const std::string& command, json args, const CommandScope& with) {
    // Calls always come from the window "app", which matters for children and runs, since those
    // belong to the window that started them.
    const auto answer = calls.call(*plugin, command, std::move(args),
                                   {.window = "app", .scope = with}, std::chrono::seconds(15));
    if (!answer) return {std::nullopt, answer.error()};
    return {*answer, std::nullopt};
  }
  Answer call(const std::string& command, json args) {
    return call(command, std::move(args), scope);
  }

  // Listens to a channel before the child starts, as pages do.
  ChildEvents& listen(const std::string& channel) {
    // The bus keeps a reference to this entry. A std::map does not move its entries when others
    // are added, so the reference stays valid while a test opens further channels.
    auto& events_of = channels[channel];
    events.listen(std::string(kShellChildEventPrefix) + channel,
                  [&events_of, channel](const json& payload) {
                    EXPECT_EQ(payload["channel"], channel);
                    events_of.all.push_back(payload);
                  });
    return events_of;
  }

  // Spawns a child that prints a line and then sleeps, on `channel`, and waits for the line:
  // its pid, or -1 when it did not start.
  int spawn_sleeper(const std::string& channel, json options = json::object()) {
    // Listening comes before the spawn, otherwise the first line could pass unheard. The doubled
    // backslash hands the two characters "\n" to the child, which turns them into a line feed
    // itself.
    auto& child = listen(channel);
    auto spawned = call("spawn", {{"program", "exec-echo"},
                                  {"args", {"--script", "out:up\\n", "sleep:30000"}},
                                  {"onEvent", channel},
                                  {"options", std::move(options)}});
    EXPECT_TRUE(spawned.value) << spawned.error.value_or("");
    // Fatal assertions work only in functions that return nothing, so the failure is recorded
    // above and reported to the caller as -1.
    if (!spawned.value) return -1;
    // Seeing the line proves that the program itself is running and its output is being read,
    // which the pid alone would not show.
    EXPECT_TRUE(pump_until([&] { return !child.pieces("stdout").empty(); }));
    return spawned.value->get<int>();
  }

  // The child prints its arguments as a JSON list, so empty values and values with line feeds can
  // be told apart after the trip. After a failure this returns null, which equals no expected
  // list.
  json execute_json(const json& args) {
    auto answer = call("execute", {{"program", "exec-echo"}, {"args", args}});
    EXPECT_TRUE(answer.value) << answer.error.value_or("");
    if (!answer.value) return nullptr;
    return json::parse((*answer.value)["stdout"].get<std::string>());
  }

  // The file stays once it is written, so this speaks for the whole test so far and not for the
  // latest call.
  bool started_any() const { return fs::exists(marker); }

  // Has to stay above `root`, which is initialized from it: members are built in the order of
  // their declaration.
  fw::testing::ScratchFolder scratch{"shell"};
  fs::path root = scratch.path();
  fs::path marker;
  Folders folders;
  CommandScope scope;
  // Declared before the plugin and therefore destroyed after it.
  EventBus events;
  std::vector<std::string> opened;
  std::map<std::string, ChildEvents> channels;
  // Kept as a member so that a test can attach the plugin a second time with the same reach.
  ShellPlugin::Reach reach_of;
  std::unique_ptr<ShellPlugin> plugin;
  testing::CallRecorder calls;
};

// Each value would change if a shell or a careless join came between: "*" would turn into file
// names, "$HOME" into a path, the empty text would vanish, and "with space" would become two
// arguments.
const std::vector<std::string> kAwkwardValues = {
    "with space", "\"double\" and 'single'",
    "$HOME",      "${PATH}",
    "a;b",        "a && b",
    "`id`",       "$(id)",
    "line\nnext", "",
    "*",          "~",
    "--option",   "tab\there",
    "ünïcödé ✓",  "back\\slash",
    "| cat",      "> /tmp/x",
};

TEST_F(ShellProcess, ExecuteHandsEveryValueOverAsOneUnchangedArgument) {
  EXPECT_EQ(execute_json(kAwkwardValues), json(kAwkwardValues));
  // No arguments must arrive as none, not as a single empty one.
  EXPECT_EQ(execute_json(json::array()), json::array());
}

TEST_F(ShellProcess, SpawnHandsEveryValueOverAsOneUnchangedArgument) {
  auto& child = listen("argv1");
  auto answer =
      call("spawn", {{"program", "exec-echo"}, {"args", kAwkwardValues}, {"onEvent", "argv1"}});
  ASSERT_TRUE(answer.value) << answer.error.value_or("");
  // The answer to a spawn is the child's pid. The output and the exit code follow as events.
  EXPECT_TRUE((*answer.value).is_number_integer());
  ASSERT_TRUE(pump_until([&] { return child.terminated(); }));
  EXPECT_EQ(json::parse(child.joined("stdout")), json(kAwkwardValues));
  EXPECT_EQ(child.all.back()["data"],
            (json{{"code", 0}, {"signal", nullptr}, {"stopped", nullptr}}));
}

// A secret reaches the program through its argument file, never on its command line, and the
// file is gone by the time the page hears of the end: of a run to its end and of a spawned one.
TEST_F(ShellProcess, SecretsReachTheProgramOnlyThroughAnArgumentFileRemovedAfterTheRun) {
  auto answer = call("execute", {{"program", "exec-secret"}, {"args", {"-p=<6f>", "doc"}}});
  ASSERT_TRUE(answer.value) << answer.error.value_or("");
  // With "--expand" the child prints two lines: the arguments it was started with, then the same
  // list with the argument file's content in place of its token.
  const auto out = (*answer.value)["stdout"].get<std::string>();
  const auto line_end = out.find('\n');
  const auto argv = json::parse(out.substr(0, line_end));
  // Two arguments are left, the file's token and "doc". "--expand", which the rule adds itself, is
  // not part of the printed list.
  ASSERT_EQ(argv.size(), 2U);
  EXPECT_TRUE(argv[0].get<std::string>().starts_with("@" + folders.temp.native() + "/"));
  EXPECT_EQ(argv[1], "doc");
  EXPECT_EQ(json::parse(out.substr(line_end + 1)), (json{"-p=<6f>", "doc"}));
  // The folder was empty before the call, so an empty folder now means that the argument file has
  // been removed.
  EXPECT_TRUE(fs::is_empty(folders.temp));

  auto& child = listen("secret");
  auto spawned = call(
      "spawn", {{"program", "exec-secret"}, {"args", {"-p=<75>", "doc"}}, {"onEvent", "secret"}});
  ASSERT_TRUE(spawned.value) << spawned.error.value_or("");
  ASSERT_TRUE(pump_until([&] { return child.terminated(); }));
  EXPECT_NE(child.joined("stdout").find(R"(["-p=<75>","doc"])"), std::string::npos);
  EXPECT_EQ(child.joined("stdout").find(R"("-p=<75>","doc"],)"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(folders.temp));
}

TEST_F(ShellProcess, PositionalCommandsTakeLiteralsAndValidatedValuesOnly) {
  // "-r" and "." must be given exactly. "out.zip" fits "[^-].*", and in "-i@list" the prefix "-i@"
  // is taken off before "list" is held against ".+".
  auto answer =
      call("execute", {{"program", "echo-pair"}, {"args", {"-r", "out.zip", ".", "-i@list"}}});
  ASSERT_TRUE(answer.value) << answer.error.value_or("");
  EXPECT_EQ(json::parse((*answer.value)["stdout"].get<std::string>()),
            (json{"-r", "out.zip", ".", "-i@list"}));
}

TEST_F(ShellProcess, ProgramsFindHelpersOnlyInTheSystemsFolders) {
  // Whatever PATH this program has (~/bin first, as Debian's profile makes it), a tool run
  // searches the system's folders only.
  const std::string kept = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (root / "home" / "bin").c_str(), 1);
  auto answer = call("execute", {{"program", "exec-echo"}, {"args", {"--script", "env:PATH"}}});
  ::setenv("PATH", kept.c_str(), 1);
  // PATH has its old value again by now, so a failing assertion cannot leave the changed one to
  // later tests.
  ASSERT_TRUE(answer.value) << answer.error.value_or("");
  EXPECT_EQ((*answer.value)["stdout"], std::string(kToolSearchPath) + "\n");
}

TEST_F(ShellProcess, RefusedCallsStartNoProcess) {
  struct Case {
    const char* what;
    json args;
    // A "{}" in the text stands for the command's name, because execute and spawn have to refuse
    // with the same words.
    std::string error;
  };
  // Arguments are counted from 0, so the second is "argument 1". "out.zip\n-TT" starts well but
  // fails because "." does not match a line feed, whereas "-TT" looks like an option and gets the
  // other message.
  const std::vector<Case> cases = {
      {"a name no scope entry holds",
       {{"program", "exec-gs"}, {"args", {"x"}}},
       "program not allowed on the configured scope: exec-gs"},
      {"a value its rule rejects",
       {{"program", "echo-pair"}, {"args", {"-r", "out.zip\n-TT", ".", "-i@list"}}},
       "argument 1 of `echo-pair` does not match its rule"},
      {"an option in place of a value",
       {{"program", "echo-pair"}, {"args", {"-r", "-TT", ".", "-i@list"}}},
       "argument 1 of `echo-pair` is not one it takes"},
      {"a literal that is not the rule's",
       {{"program", "echo-pair"}, {"args", {"--ignored", "out.zip", ".", "-i@list"}}},
       "argument 0 of `echo-pair` is not one it takes"},
      {"a value past the last position",
       {{"program", "echo-pair"}, {"args", {"-r", "out.zip", ".", "-i@list", "extra"}}},
       "argument 4 of `echo-pair` is not one it takes"},
      {"a missing value",
       {{"program", "echo-pair"}, {"args", {"-r", "out.zip", "."}}},
       "argument 3 of `echo-pair` is missing"},
      {"a value that is no text",
       {{"program", "exec-echo"}, {"args", {1}}},
       "invalid args `args` for command `{}`: invalid type: integer `1`, expected a string"},
      {"a relative working folder",
       {{"program", "exec-echo"}, {"args", json::array()}, {"options", {{"cwd", "tmp"}}}},
       "the working folder of `exec-echo` is not allowed"},
      {"a working folder that does not exist",
       {{"program", "exec-echo"}, {"args", json::array()}, {"options", {{"cwd", "/no/such/dir"}}}},
       "the working folder of `exec-echo` is not allowed"},
      {"a working folder for a command that takes none",
       {{"program", "echo-pair"},
        {"args", {"-r", "out.zip", ".", "-i@list"}},
        {"options", {{"cwd", "/tmp"}}}},
       "the working folder of `echo-pair` is not allowed"},
      {"an environment chosen by the page",
       {{"program", "exec-echo"},
        {"args", json::array()},
        {"options", {{"env", {{"LD_PRELOAD", "/tmp/x.so"}}}}}},
       "invalid args `options` for command `{}`: a program's environment cannot be set"},
      {"an output encoding other than utf-8",
       {{"program", "exec-echo"}, {"args", json::array()}, {"options", {{"encoding", "raw"}}}},
       "invalid args `options` for command `{}`: the only output encoding is utf-8"},
  };
  for (const char* command : {"execute", "spawn"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(command) + ": " + c.what);
      // The channel is added to a copy for both commands, so that a spawn is refused for the row's
      // reason and not for lacking a channel.
      json args = c.args;
      args["onEvent"] = "refused";
      auto answer = call(command, args);
      EXPECT_EQ(answer.error, fmt::format(fmt::runtime(c.error), command));
      // Asked after each call, so the trace names the very row that let a child start.
      EXPECT_FALSE(started_any());
    }
  }
  // The marker does tell: a call that is let through leaves it.
  ASSERT_TRUE(call("execute", {{"program", "exec-echo"}, {"args", json::array()}}).value);
  EXPECT_TRUE(started_any());
}

TEST_F(ShellProcess, ExecuteAnswersCodeAndBothOutputsAlsoForAFailingProgram) {
  // A program that exits with 3 has still run, so the call succeeds and carries the code. Both
  // outputs are handed over as written, "warn" without an added line feed.
  auto answer = call("execute", {{"program", "exec-echo"},
                                 {"args", {"--script", "out:hello\\n", "err:warn", "exit:3"}}});
  ASSERT_TRUE(answer.value) << answer.error.value_or("");
  EXPECT_EQ(*answer.value, (json{{"code", 3},
                                 {"signal", nullptr},
                                 {"stopped", nullptr},
                                 {"stdout", "hello\n"},
                                 {"stderr", "warn"}}));
}

TEST_F(ShellProcess, ExecuteFailsOnOutputThatIsNotUtf8) {
  auto answer = call("execute", {{"program", "exec-echo"}, {"args", {"--script", "out:ok\\xff"}}});
  // "ok" takes up bytes 0 and 1, so the bad byte is at 2. Here the entire answer fails, while a
  // spawned child loses only the piece concerned.
  EXPECT_EQ(answer.error, "invalid utf-8 in the standard output of `exec-echo` at byte 2");
}

TEST_F(ShellProcess, ExecuteReportsAProgramThatCannotStart) {
  auto answer = call("execute", {{"program", "exec-missing"}, {"args", json::array()}});
  EXPECT_EQ(answer.error, "failed to start `exec-missing`: No such file or directory (os error 2)");
}

TEST_F(ShellProcess, WorkingFolderIsThePagesOrOurs) {
  // The blank in the name shows that the folder is passed on as one value.
  const auto work = root / "work dir";
  fs::create_directories(work);
  auto in_work = call("execute", {{"program", "exec-echo"},
                                  {"args", {"--script", "pwd"}},
                                  {"options", {{"cwd", work.string()}, {"encoding", "utf-8"}}}});
  ASSERT_TRUE(in_work.value) << in_work.error.value_or("");
  EXPECT_EQ((*in_work.value)["stdout"], work.string() + "\n");

  // Without a "cwd" the child starts in the folder this process is in.
  auto inherited = call("execute", {{"program", "exec-echo"}, {"args", {"--script", "pwd"}}});
  ASSERT_TRUE(inherited.value);
  EXPECT_EQ((*inherited.value)["stdout"], fs::current_path().string() + "\n");
}

TEST_F(ShellProcess, SpawnCutsOutputIntoLinePiecesAndEndsLast) {
  auto& child = listen("pieces");
  // "a\nb\rc" gives "a\n" and "b\r", and "c" waits for the end of its line. After the pause "d\n"
  // completes it to "cd\n". "tail" never gets a line end and is delivered when the output closes.
  // On the other output "e2" waits in the same way for its later "\n".
  auto answer = call("spawn", {{"program", "exec-echo"},
                               {"args",
                                {"--script", "out:a\\nb\\rc", "err:e1\\re2", "sleep:100",
                                 "out:d\\n", "out:\\xff\\n", "err:\\n", "out:tail", "exit:4"}},
                               {"onEvent", "pieces"}});
  ASSERT_TRUE(answer.value) << answer.error.value_or("");
  ASSERT_TRUE(pump_until([&] { return child.terminated(); }));
  EXPECT_EQ(child.pieces("stdout"), (std::vector<std::string>{"a\n", "b\r", "cd\n", "tail"}));
  EXPECT_EQ(child.pieces("stderr"), (std::vector<std::string>{"e1\r", "e2\n"}));
  // The position is counted from the start of the piece, not of the whole output. The bad piece is
  // reported and left out, and the pieces after it still arrive.
  EXPECT_EQ(
      child.pieces("error"),
      (std::vector<std::string>{"invalid utf-8 in the standard output at byte 0 of a piece"}));
  EXPECT_EQ(child.all.back()["data"],
            (json{{"code", 4}, {"signal", nullptr}, {"stopped", nullptr}}));
  // Together with the wait above, which needs the end to be the last event, this shows that it is
  // reported exactly once.
  EXPECT_EQ(
      std::ranges::count_if(child.all, [](const json& e) { return e["kind"] == "terminated"; }), 1);
}

TEST_F(ShellProcess, KillEndsASpawnedChildWithSigkill) {
  const int pid = spawn_sleeper("killed");
  ASSERT_GT(pid, 0);
  const auto& child = channels["killed"];

  auto killed = call("kill", {{"cmd", "killChild"}, {"pid", pid}});
  EXPECT_TRUE(killed.value) << killed.error.value_or("");
  ASSERT_TRUE(pump_until([&] { return child.terminated(); }));
  // A child ended by a signal has no exit code, so "code" is null. "stopped" stays null too, since
  // a page's own kill is not a cancelled run.
  EXPECT_EQ(child.all.back()["data"],
            (json{{"code", nullptr}, {"signal", SIGKILL}, {"stopped", nullptr}}));

  // A child of ours that has ended: nothing to do, and no error.
  EXPECT_TRUE(call("kill", {{"pid", pid}}).value);
}

TEST_F(ShellProcess, KillAndInputRefuseProcessesSpawnDidNotStart) {
  // A process of this user, but not one the plugin started.
  pid_t stranger = -1;
  // Started directly and not through the plugin, so the plugin has no record of it. It sleeps long
  // enough to be still alive at the check below.
  const char* argv[] = {FW_ARGV_ECHO, "--script", "sleep:30000", nullptr};
  ASSERT_EQ(
      ::posix_spawn(&stranger, FW_ARGV_ECHO, nullptr, nullptr, const_cast<char**>(argv), environ),
      0);
  // Besides the stranger this tries the test's own process and process 1, both of which exist.
  for (int pid : {static_cast<int>(stranger), static_cast<int>(::getpid()), 1}) {
    SCOPED_TRACE(pid);
    EXPECT_EQ(call("kill", {{"pid", pid}}).error,
              "refused to end process " + std::to_string(pid) + ": it was not started by spawn");
    EXPECT_EQ(
        call("stdin_write", {{"pid", pid}, {"buffer", "x"}}).error,
        "refused to write to process " + std::to_string(pid) + ": it was not started by spawn");
  }
  int status = 0;
  // With WNOHANG, 0 means that the child exists and has not ended. If it had been killed, its pid
  // would come back instead.
  EXPECT_EQ(::waitpid(stranger, &status, WNOHANG), 0) << "the stranger was ended";
  ::kill(stranger, SIGKILL);
  ::waitpid(stranger, &status, 0);

  // For the system's kill, 0 and negative numbers address whole groups of processes, so they have
  // to fail as arguments before any process is looked up.
  for (const auto& bad :
       {json{{"pid", "12"}}, json{{"pid", -1}}, json{{"pid", 0}}, json::object()}) {
    EXPECT_TRUE(call("kill", bad).error->starts_with("invalid args `pid` for command `kill`: "))
        << bad.dump();
  }
}

// A spawned child is its window's: another window can neither end it nor write to it.
TEST_F(ShellProcess, OnlyTheWindowThatSpawnedAChildReachesIt) {
  const int pid = spawn_sleeper("owned");
  ASSERT_GT(pid, 0);
  const auto& child = channels["owned"];

  // Same plugin and same scope, only the window differs, so the refusals below can come from
  // nothing else.
  const auto from_tray = [&](const std::string& command, json args) {
    return calls.call(*plugin, command, std::move(args), {.window = "tray", .scope = scope});
  };
  EXPECT_EQ(testing::error_of(from_tray("kill", {{"pid", pid}})),
            fmt::format("refused to end process {}: another window started it", pid));
  EXPECT_EQ(testing::error_of(from_tray("stdin_write", {{"pid", pid}, {"buffer", "x"}})),
            fmt::format("refused to write to process {}: another window started it", pid));
  // The refused calls must have had no effect, and the window that started the child can still end
  // it afterwards.
  EXPECT_FALSE(child.terminated());
  EXPECT_TRUE(call("kill", {{"pid", pid}}).value);
  EXPECT_TRUE(pump_until([&] { return child.terminated(); }));
}

// The runs a page names can be cancelled by that name, and an end we caused says why.
TEST_F(ShellProcess, ANamedRunReportsItsCancel) {
  // Lives only as long as the test's body, so it is gone before TearDown would end the plugin.
  // That is why the plugin is dropped in the last line.
  process::Runner runner;
  plugin->attach(events, folders, reach_of, &runner);
  ASSERT_GT(spawn_sleeper("row", {{"runId", "row-7"}}), 0);
  const auto& child = channels["row"];
  // A run's name counts only within its window: "tray" finds no "row-7", "app" does.
  EXPECT_FALSE(runner.cancel("tray", "row-7"));
  EXPECT_TRUE(runner.cancel("app", "row-7"));
  ASSERT_TRUE(pump_until([&] { return child.terminated(); }));
  EXPECT_EQ(child.all.back()["data"],
            (json{{"code", nullptr}, {"signal", SIGKILL}, {"stopped", "cancelled"}}));

  // An execute cancelled while it runs answers like any end, with the reason.
  auto executed = calls.start(*plugin, "execute",
                              {{"program", "exec-echo"},
                               {"args", {"--script", "sleep:30000"}},
                               {"options", {{"runId", "row-8"}}}},
                              {.window = "app", .scope = scope});
  // The call was started without waiting for its answer. The first run has ended, so a count of 1
  // means that "row-8" is registered, and cancelling before that could miss it.
  ASSERT_TRUE(pump_until([&] { return runner.runs_of("app") == 1; }));
  // This time the window's runs are cancelled together and not by name, with the same reason in
  // the answer.
  runner.cancel_owner("app");
  const auto answer = testing::CallRecorder::wait(executed);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, (json{{"code", nullptr},
                           {"signal", SIGKILL},
                           {"stopped", "cancelled"},
                           {"stdout", ""},
                           {"stderr", ""}}));
  for (const json& bad : {json(""), json(7)}) {
    EXPECT_EQ(call("execute", {{"program", "exec-echo"}, {"options", {{"runId", bad}}}}).error,
              "invalid args `options` for command `execute`: the run id must be a text");
  }
  plugin.reset();  // before its runner
}

TEST_F(ShellProcess, StdinWriteReachesASpawnedChild) {
  auto& child = listen("cat");
  auto spawned =
      call("spawn", {{"program", "exec-cat"}, {"args", json::array()}, {"onEvent", "cat"}});
  ASSERT_TRUE(spawned.value) << spawned.error.value_or("");
  const int pid = spawned.value->get<int>();

  EXPECT_TRUE(call("stdin_write", {{"pid", pid}, {"buffer", "hello; $HOME\n"}}).value);
  // Waiting for the first echo before writing again keeps the two inputs apart as two pieces.
  ASSERT_TRUE(pump_until([&] { return child.pieces("stdout").size() == 1; }));
  // The same command also takes bytes: 104, 105 and 10 are "hi" and a line feed. 256 does not fit
  // into a byte and is refused below.
  EXPECT_TRUE(call("stdin_write", {{"pid", pid}, {"buffer", {104, 105, 10}}}).value);
  ASSERT_TRUE(pump_until([&] { return child.pieces("stdout").size() == 2; }));
  EXPECT_EQ(child.pieces("stdout"), (std::vector<std::string>{"hello; $HOME\n", "hi\n"}));

  EXPECT_EQ(call("stdin_write", {{"pid", pid}, {"buffer", {256}}}).error,
            "invalid args `buffer` for command `stdin_write`: invalid type: sequence, expected a "
            "text or a list of bytes");
  ASSERT_TRUE(call("kill", {{"pid", pid}}).value);
  ASSERT_TRUE(pump_until([&] { return child.terminated(); }));
  // An ended child is still known as one of ours, so the message differs from the one for
  // processes that spawn did not start.
  EXPECT_EQ(call("stdin_write", {{"pid", pid}, {"buffer", "late"}}).error,
            "cannot write to process " + std::to_string(pid) + ": it has ended");
}

TEST_F(ShellProcess, InputLargerThanThePipeIsWrittenWhole) {
  auto& child = listen("big");
  auto spawned =
      call("spawn", {{"program", "exec-cat"}, {"args", json::array()}, {"onEvent", "big"}});
  ASSERT_TRUE(spawned.value);
  const std::string line(999, 'x');
  std::string big;
  // The child sends its input back while it is still reading, so its output has to be taken in
  // while the rest is being written. Otherwise both pipes would fill up and neither side could go
  // on.
  for (int i = 0; i < 1000; ++i) big += line + "\n";  // 1 MB: many times a pipe's buffer
  EXPECT_TRUE(call("stdin_write", {{"pid", spawned.value->get<int>()}, {"buffer", big}}).value);
  ASSERT_TRUE(pump_until([&] { return child.joined("stdout").size() == big.size(); }));
  EXPECT_EQ(child.joined("stdout"), big);
  // The child is still waiting for more input, so it has to be ended here.
  call("kill", {{"pid", spawned.value->get<int>()}});
  ASSERT_TRUE(pump_until([&] { return child.terminated(); }));
}

TEST_F(ShellProcess, SpawnNeedsAChannelOfPlainCharacters) {
  // The channel becomes part of an event's name. Besides a missing, empty or non-text value, the
  // rows try a blank, a quote and a text of 65 characters.
  for (const auto& channel :
       {json(nullptr), json(""), json("a b"), json("x\"y"), json(7), json(std::string(65, 'a'))}) {
    auto answer =
        call("spawn", {{"program", "exec-echo"}, {"args", json::array()}, {"onEvent", channel}});
    ASSERT_TRUE(answer.error) << channel.dump();
    EXPECT_TRUE(answer.error->starts_with("invalid args `onEvent` for command `spawn`: "))
        << *answer.error;
  }
  EXPECT_FALSE(started_any());
}

TEST_F(ShellProcess, OpenHandsOnlyAllowedAddressesToTheDefaultHandler) {
  EXPECT_TRUE(call("open", {{"path", "https://example.com/help"}}).value);
  // A "with" of null counts as not given, while naming a program is refused further down.
  EXPECT_TRUE(call("open", {{"path", "mailto:help@example.com"}, {"with", nullptr}}).value);
  EXPECT_EQ(call("open", {{"path", "file:///etc/passwd"}}).error,
            "refused to open the address: only mailto:, tel:, http and https addresses are opened");
  EXPECT_EQ(call("open", {{"path", "https://example.com"}, {"with", "firefox"}}).error,
            "invalid args `with` for command `open`: addresses open only with the default "
            "handler");
  EXPECT_EQ(call("open", json::object()).error,
            "invalid args `path` for command `open`: command open missing required key path");
  // Only the two accepted addresses were handed on, in the order of the calls, so the refused ones
  // never got as far as the handler.
  EXPECT_EQ(opened,
            (std::vector<std::string>{"https://example.com/help", "mailto:help@example.com"}));
}

}  // namespace
}  // namespace fw
