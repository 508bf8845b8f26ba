/*
 * Drives run_bin with a small fixture program and checks the answer, the printed log and the
 * refusals. The fixture class builds a tool library in a scratch folder, allows one tool in it,
 * and its run() starts a call, pumps the main loop until the callback has delivered, then hands
 * back the result. A start passes through several gates: the path must resolve into an archive
 * folder of the library, a rule must name the program, and the arguments must fit that rule. The
 * tests take these gates one by one, then look at the child's surroundings, its output and the
 * printed argument list.
 */
#include "commands/run_bin.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fw/path_scope.h"
#include "fw/plugins/shell_plugin.h"
#include "fw/process.h"
#include "fw/testing/calls.h"
#include "fw/testing/scratch_folder.h"
#include "fw/unique_fd.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using fw::testing::ScratchFolder;
using nlohmann::json;

// The fixture copied into an archive folder of a tool library.
class RunBin : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tool_.parent_path());
    // A copy and not a link: a link would resolve to the fixture outside the library and be
    // refused.
    fs::copy_file(VANTOREL_ENGINE_FIXTURE, tool_);
    allow("tool", tool_);
    rules_.folders.app_data = scratch_.path();
  }

  // Lets the window run `program` with any texts as arguments.
  void allow(const std::string& name, const fs::path& program) {
    // The pattern matches any text, and "(?s)" lets the dot match line breaks too. Optional and
    // repeat together accept any number of arguments, none included, so tests using this rule are
    // not stopped by argument checks.
    rules_.commands.allow.push_back(
        {{"name", name},
         {"cmd", program.string()},
         {"args", json::parse(R"({"operands": [{"pattern": "(?s).*", "optional": true,
                                               "repeat": true}]})")}});
  }

  // Runs through the main loop and keeps what was printed.
  fw::Result<json> run(const std::string& bin, const std::vector<std::string>& args) {
    // open_memstream fills in `buffer` and `size`, but they are dependable only after a flush or
    // close. That is why the text is copied after fclose, and the buffer, which belongs to the
    // caller, is freed last.
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&buffer, &size);
    // Empty until the callback runs, which keeps "no answer yet" apart from an answer that is an
    // error.
    std::optional<fw::Result<json>> result;
    run_bin(runner_, bin, args, library_, rules_, stream,
            [&](fw::Result<json> answer) { result = std::move(answer); });
    const bool answered = fw::testing::pump_until([&] { return result.has_value(); });
    std::fclose(stream);
    // Assigning replaces the text of an earlier run, so tests that call run() in a loop see the
    // latest output alone.
    printed_.assign(buffer, size);
    std::free(buffer);
    if (!answered) return fw::fail("no answer");
    return std::move(*result);
  }

  fw::testing::CallRecorder loop_;  // this thread is the main thread
  fw::process::Runner runner_;
  ScratchFolder scratch_;
  // The two paths below build on `scratch_` and on each other, so the declaration order matters.
  // The middle folder stands for one unpacked archive; a program directly in `library_` is
  // refused.
  fs::path library_ = scratch_ / "lib";
  fs::path tool_ = library_ / "archive" / "tool";
  RunBinRules rules_;
  std::string printed_;
};

TEST_F(RunBin, SuccessAnswersBothOutputsAndPrintsTheRun) {
  // For "exit" the fixture takes the exit code and then a text for standard error.
  auto result = run(tool_, {"exit", "0", "warned"});
  ASSERT_TRUE(result) << result.error();
  // The answer is a pair: standard output first, standard error second.
  EXPECT_EQ(*result, json::array({"", "warned"}));
  EXPECT_EQ(printed_, "Running command: " + tool_.string() +
                          " with args: [\"exit\", \"0\", \"warned\"]\n"
                          "Command executed, status: exit status: 0\nstdout: \nstderr: warned\n");
}

// One failing run: `name` becomes the suffix of the test's name, so it must be made of letters,
// digits and underscores. `error` is the whole expected text.
struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  const char* error;
};

// Adds the parameter to the fixture, so each case gets a fresh library and runner.
class RunBinFailures : public RunBin, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RunBinFailures, ExactText) {
  auto result = run(tool_, GetParam().args);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), GetParam().error);
  // Printed whether the child succeeded or not.
  EXPECT_NE(printed_.find("Command executed, status: "), std::string::npos);
}

// Covers an ordinary code, a code without any error text, where the "Stderr: " label still
// appears, and death by a signal, which is reported by number and name.
INSTANTIATE_TEST_SUITE_P(
    Statuses, RunBinFailures,
    ::testing::Values(
        FailureCase{"code_99",
                    {"exit", "99", "x"},
                    "Command failed with status: exit status: 99\nStderr: x"},
        FailureCase{"code_1_no_stderr",
                    {"exit", "1", ""},
                    "Command failed with status: exit status: 1\nStderr: "},
        FailureCase{
            "sigkill", {"kill"}, "Command failed with status: signal: 9 (SIGKILL)\nStderr: dying"}),
    [](const auto& test) { return std::string(test.param.name); });

// A run we end says so instead of the signal that ended it, with what the tool wrote so far:
// past its time limit, or cancelled by its window (queued or running).
TEST_F(RunBin, StoppedRunsSayWhy) {
  // The limit is supplied by a function that gets the program's path; here it answers one second
  // for whatever runs.
  runner_.set_limits([](const fs::path&) {
    fw::process::Limits limits;
    limits.time = std::chrono::seconds(1);
    return limits;
  });
  auto limited = run(tool_, {"hang", "half done"});
  ASSERT_FALSE(limited);
  // The text written before the stop is kept, although the process never ended by itself.
  EXPECT_EQ(limited.error(), "Command stopped at its time limit\nStderr: half done");
  EXPECT_NE(printed_.find("Command executed, status: stopped at its time limit\n"),
            std::string::npos);
  // Takes the limit away again, so the next hanging run can end only through the cancel.
  runner_.set_limits(nullptr);

  std::optional<fw::Result<json>> running;
  // Called directly because run() would not return before the answer, and the cancel has to come
  // while the tool is still going. The closing pair names the window and the run that cancel()
  // looks for.
  run_bin(runner_, tool_, {"hang", "working"}, library_, rules_, stdout,
          [&](fw::Result<json> answer) { running = std::move(answer); }, {"app", "row-1"});
  // The run must be registered before it can be cancelled.
  ASSERT_TRUE(fw::testing::pump_until([&] { return runner_.runs_of("app") == 1; }));
  // Another window's cancel reaches nothing.
  EXPECT_FALSE(runner_.cancel("tray", "row-1"));
  EXPECT_TRUE(runner_.cancel("app", "row-1"));
  // A successful cancel() is not yet the answer: that still arrives through the main loop, which
  // has to be pumped again.
  ASSERT_TRUE(fw::testing::pump_until([&] { return running.has_value(); }));
  // Looks at the result inside the optional; the optional itself is known to be filled here.
  ASSERT_FALSE(*running);
  // What it wrote depends on how far it got before the cancel.
  EXPECT_TRUE(running->error().starts_with("Command cancelled\nStderr: ")) << running->error();
}

TEST_F(RunBin, ProgramsThatCannotStartFailWithTheSystemsCause) {
  const fs::path unreadable = tool_.parent_path() / "not-executable";
  fs::copy_file(tool_, unreadable);
  // Read and write without execute, so the start fails with error 13.
  fs::permissions(unreadable, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path garbage = tool_.parent_path() / "garbage";
  // Executable, but neither a binary format nor a "#!" script, so exec rejects the content with
  // error 8.
  std::ofstream(garbage) << "\x01\x02 not a program";
  fs::permissions(garbage, fs::perms::owner_all);
  // Both files get a rule of their own; otherwise the answer would be a refusal and not the
  // system's cause. The missing program needs none: its absence is reported first.
  allow("not-executable", unreadable);
  allow("garbage", garbage);

  struct Case {
    fs::path bin;
    std::string error;
  };
  for (const auto& c : std::vector<Case>{
           {tool_.parent_path() / "missing",
            "Failed to execute process: No such file or directory (os error 2)"},
           {unreadable, "Failed to execute process: Permission denied (os error 13)"},
           {garbage, "Failed to execute process: Exec format error (os error 8)"},
       }) {
    auto result = run(c.bin, {"a"});
    ASSERT_FALSE(result) << c.bin;
    EXPECT_EQ(result.error(), c.error);
    // Only the first line is printed when nothing ran.
    EXPECT_EQ(printed_, "Running command: " + c.bin.string() + " with args: [\"a\"]\n");
  }
}

TEST_F(RunBin, ProgramsOutsideTheArchiveFoldersOfTheLibraryAreRefused) {
  const std::string refusal = "Failed to execute process: refused: only programs inside " +
                              library_.string() + " may be started";
  const fs::path link_out = tool_.parent_path() / "link-out";
  // Lies in the library but directly at its root, outside any archive folder.
  const fs::path loose = library_ / "loose";
  fs::copy_file(tool_, loose);
  // The link's own path passes for a library program while its target does not.
  fs::create_symlink(VANTOREL_ENGINE_FIXTURE, link_out);
  const fs::path link_in = scratch_ / "link-in";
  fs::create_symlink(tool_, link_in);
  const fs::path marker = scratch_ / "ran";

  struct Case {
    fs::path bin;
    bool allowed;
  };
  // The resolved path decides, not the spelling. "lib/../lib/archive/link-out" is still refused
  // because it leads to the fixture, while `link_in` resolves to lib/archive/tool and runs.
  for (const auto& c : std::vector<Case>{
           {VANTOREL_ENGINE_FIXTURE, false},
           {link_out, false},  // a link inside pointing out
           {library_ / ".." / "lib" / "archive" / "link-out", false},
           {"/bin/sh", false},
           {loose, false},   // in the library but in no archive's folder
           {link_in, true},  // a link outside pointing in
           {library_ / "." / "archive" / "tool", true},
       }) {
    auto result = run(c.bin, {"exit", "0", ""});
    if (c.allowed) {
      EXPECT_TRUE(result) << c.bin;
    } else {
      ASSERT_FALSE(result) << c.bin;
      EXPECT_EQ(result.error(), refusal) << c.bin;
      // The second printed line appears only after a run, so its absence shows that nothing was
      // started.
      EXPECT_EQ(printed_.find("Command executed"), std::string::npos) << c.bin;
    }
  }
}

TEST_F(RunBin, OnlyTheWindowsNamedCommandsRunAndOnlyWithTheirArguments) {
  const fs::path other = tool_.parent_path() / "other";
  // Same bytes and same folder as the allowed tool, so only the missing rule can be the reason for
  // the refusal.
  fs::copy_file(tool_, other);
  auto unnamed = run(other, {"exit", "0", ""});
  ASSERT_FALSE(unnamed);
  EXPECT_EQ(unnamed.error(),
            "Failed to execute process: refused: the window may not run this program");

  // A rule that takes one option with a file to write: a path outside the window's reach is
  // refused before anything starts, and says nothing of the path.
  rules_.commands.allow = {{{"name", "exec-tool"},
                            {"cmd", tool_.string()},
                            {"args", json::parse(R"({"options": {"-o": {"path": "write"}},
                                                     "operands": [{"pattern": "exit|name"}]})")}}};
  // "$S" stands for the scratch folder, so the reach is what lies below its "out" folder.
  const auto reach = std::make_shared<fw::PathScope>(
      std::vector<std::string>{"$S/out/**"}, std::vector<std::string>{},
      fw::PathScope::Variables{{"S", scratch_.path()}});
  // The lambda holds its own shared pointer, so the scope lives as long as the rule that consults
  // it.
  rules_.decide = [reach](const fs::path& path, fw::PathAccess) {
    return reach->check(path.native());
  };
  fs::create_directories(scratch_ / "out");
  // In turn: a path outside "out", a hidden name inside it that "**" does not cover, an option the
  // rule does not list, and three operands where the rule has one without repeat.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"-o", (scratch_ / "elsewhere").string(), "name"},
           {"-o", (scratch_ / "out" / ".hidden").string(), "name"},
           {"--other", "name"},
           {"exit", "0", ""},
       }) {
    auto refused = run(tool_, args);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("Failed to execute process: argument "))
        << refused.error();
    EXPECT_EQ(refused.error().find(scratch_.path().string()), std::string::npos);
    EXPECT_EQ(printed_.find("Command executed"), std::string::npos);
  }
  // The same option with a path in reach passes, also after the operand and for a file that does
  // not exist yet.
  auto allowed = run(tool_, {"name", "-o", (scratch_ / "out" / "x").string()});
  EXPECT_TRUE(allowed) << allowed.error();
}

TEST_F(RunBin, ToolsFindHelpersOnlyInTheSystemsFolders) {
  // Copied into a string because the pointer from getenv may no longer be valid after setenv.
  const std::string kept = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (scratch_ / "bin").c_str(), 1);
  auto result = run(tool_, {"env", "PATH"});
  ::setenv("PATH", kept.c_str(), 1);
  // PATH is put back before this assertion, so a failure here does not leak the changed value into
  // later tests.
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ((*result)[0], std::string(fw::kToolSearchPath));
}

TEST_F(RunBin, ToolSeesTheNameItWasCalledBy) {
  // Multi-call programs pick their behaviour by that name, so a link inside the library that
  // leads to one must not be replaced by the resolved file's name.
  const fs::path alias = tool_.parent_path() / "alias";
  // The target is relative and is resolved from the link's own folder, next to the tool.
  fs::create_symlink("tool", alias);
  // No rule names the alias; it runs under the tool's rule because it resolves to that program.
  auto result = run(alias, {"name"});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ((*result)[0], alias.string());
}

TEST_F(RunBin, LargeOutputsOnBothStreamsDoNotDeadlock) {
  // 8 MiB per stream is far more than a pipe holds. If one stream were read to its end before the
  // other, the child would block writing the second and both sides would wait forever.
  constexpr std::size_t kEach = 8 * 1024 * 1024;
  auto result = run(tool_, {"flood", std::to_string(kEach)});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ((*result)[0].get<std::string>().size(), kEach);
  EXPECT_EQ((*result)[1].get<std::string>().size(), kEach);
}

TEST_F(RunBin, ChildSeesEmptyInputAndNoInheritedDescriptors) {
  auto input = run(tool_, {"stdin"});
  ASSERT_TRUE(input) << input.error();
  EXPECT_EQ((*input)[0], "0");

  // A descriptor this program left inheritable must not reach the tool.
  fw::UniqueFd leaked(::open("/dev/null", O_RDONLY));
  ASSERT_TRUE(leaked);
  auto fds = run(tool_, {"fds"});
  // Closed after the run, so the descriptor was open all the while the child was started.
  leaked.reset();
  ASSERT_TRUE(fds) << fds.error();
  EXPECT_EQ((*fds)[0], "");
}

TEST_F(RunBin, InvalidUtf8OutputIsReplaced) {
  // The bytes are "a", 0xff and "b"; 0xff can't occur in UTF-8, so it alone turns into U+FFFD.
  auto result = run(tool_, {"hex", "61ff62"});
  ASSERT_TRUE(result) << result.error();
  // The literal is split because "b" is a hex digit: written in one piece, it would be read as
  // part of the last escape.
  EXPECT_EQ((*result)[0],
            "a\xEF\xBF\xBD"
            "b");
}

TEST_F(RunBin, ArgumentsReachTheToolOneEachAndPrintEscaped) {
  // The fixture writes its third argument to standard error: blanks and quotes stay inside.
  const std::string value = "two words \"quoted\" $HOME;|";
  auto result = run(tool_, {"exit", "0", value});
  ASSERT_TRUE(result) << result.error();
  // The value arrives unchanged, which shows that no shell expanded "$HOME" or acted on ";" and
  // "|".
  EXPECT_EQ((*result)[1], value);
  // Cut at the first line break, since the lines after it repeat the value unescaped as standard
  // error.
  EXPECT_EQ(printed_.substr(0, printed_.find('\n')),
            "Running command: " + tool_.string() +
                " with args: [\"exit\", \"0\", \"two words \\\"quoted\\\" $HOME;|\"]");
}

// Items and the exact text list_form must print for them.
struct ListCase {
  std::vector<std::string> items;
  const char* printed;
};

TEST(ListForm, EscapesQuotesBackslashesAndControls) {
  for (const auto& c : std::vector<ListCase>{
           {{}, "[]"},
           {{""}, "[\"\"]"},
           {{"a b", "c"}, "[\"a b\", \"c\"]"},
           {{"say \"hi\""}, "[\"say \\\"hi\\\"\"]"},
           {{"C:\\x"}, "[\"C:\\\\x\"]"},
           {{"l1\nl2\tx\r"}, "[\"l1\\nl2\\tx\\r\"]"},
           {{std::string("\x1b[0m")}, "[\"\\u{1b}[0m\"]"},
           {{"grüße"}, "[\"grüße\"]"},
       }) {
    EXPECT_EQ(list_form(c.items), c.printed);
  }
}

}  // namespace
}  // namespace vantorel
