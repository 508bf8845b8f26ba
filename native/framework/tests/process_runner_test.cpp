// The process runner with real children: whole outputs and exit statuses, streamed pieces and
// input, the kill of a whole process group, the tool queue's share of the cores, detached
// starts that keep nothing of ours, and unwaited starts that keep our group and output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fw/process.h"
#include "fw/testing/calls.h"
#include "fw/testing/scratch_folder.h"
#include "fw/unique_fd.h"

namespace fw::process {
namespace {

using namespace std::chrono_literals;
using testing::pump_until;

Spec shell(std::string script, std::vector<std::string> more = {}) {
  Spec spec("/bin/sh", {"-c", std::move(script), "sh"});
  for (auto& arg : more) spec.args.push_back(std::move(arg));
  return spec;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool process_gone(pid_t pid) {
  // Gone, or a zombie waiting for a parent that is not us.
  const auto stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  return stat.empty() || stat.substr(stat.rfind(')') + 2, 1) == "Z";
}

TEST(Process, RunsToTheEndWithBothOutputsAndTheExitStatus) {
  auto done = run_here(shell("printf 'out:%s' \"$1\"; printf err >&2; exit 3", {"a b"}));
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done->out, "out:a b");
  EXPECT_EQ(done->err, "err");
  EXPECT_EQ(exit_status_text(done->status.wait_status), "exit status: 3");

  auto killed = run_here(shell("kill -KILL $$"));
  ASSERT_TRUE(killed);
  EXPECT_EQ(exit_status_text(killed->status.wait_status), "signal: 9 (SIGKILL)");

  auto missing = run_here(Spec("/no/such/program"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

TEST(Process, LargeOutputsOnBothStreamsDoNotDeadlock) {
  auto done = run_here(
      shell("head -c 8388608 /dev/zero; head -c 8388608 /dev/zero >&2; head -c 100 /dev/zero"));
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done->out.size(), 8388708u);
  EXPECT_EQ(done->err.size(), 8388608u);
}

// A program that leaves a process behind holding its output (a daemon it started) has still
// ended: the caller gets its output and status then, not when the leftover lets go.
TEST(Process, RunHereEndsWithTheProgramNotWithWhatItLeftBehind) {
  testing::ScratchFolder scratch;
  const auto release = scratch / "release";
  auto running = std::async(std::launch::async, [&] {
    // The process left behind also ends when the scratch folder goes, so no run of this test
    // leaves it polling for good.
    return run_here(
        shell("(while [ ! -e \"$1\" ] && [ -d \"$2\" ]; do sleep 0.05; done) & "
              "printf started",
              {release.string(), scratch.path().string()}));
  });
  const bool ended = running.wait_for(10s) == std::future_status::ready;
  std::ofstream(release) << "";
  ASSERT_TRUE(ended) << "run_here waited for the process the program left behind";
  auto done = running.get();
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(done->out, "started");
  EXPECT_EQ(exit_status_text(done->status.wait_status), "exit status: 0");
}

// Runs `spec` through `runner` and pumps the main loop until it has ended.
Result<Finished> run_through(Runner& runner, Spec spec) {
  std::optional<Result<Finished>> result;
  runner.run_to_end(std::move(spec),
                    [&](Result<Finished> finished) { result = std::move(finished); });
  // Generous: a loaded machine makes a child that touches hundreds of megabytes slow, and the
  // limit only keeps a hung run from holding the suite.
  if (!pump_until([&] { return result.has_value(); }, 60s)) {
    return fail("no end within the limit");
  }
  return std::move(*result);
}

TEST(ProcessRunner, AChildReadsNothingAndInheritsNoDescriptor) {
  testing::CallRecorder loop;  // marks this thread as the main thread
  Runner runner;
  // A descriptor this program left inheritable must not reach the child.
  fw::UniqueFd leaked(::open("/dev/null", O_RDONLY));
  ASSERT_TRUE(leaked);
  auto done = run_through(
      runner,
      shell("cat; ls /proc/self/fd | sort -n | tr '\\n' ' '; echo; cut -d' ' -f5 /proc/$$/stat"));
  leaked.reset();
  ASSERT_TRUE(done) << done.error();
  std::istringstream lines(done->out);
  std::string fds, group;
  std::getline(lines, fds);
  std::getline(lines, group);
  // 0, 1, 2 and the one `ls` opened for the listing: nothing of ours.
  EXPECT_EQ(fds, "0 1 2 3 ");
  EXPECT_NE(std::stoi(group), ::getpgrp()) << "the child runs in a process group of its own";

  auto missing = run_through(runner, Spec("/no/such/program"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

TEST(ProcessRunner, ASpawnedChildStreamsTakesInputAndIsKilledWithItsWholeGroup) {
  testing::CallRecorder loop;
  Runner runner;
  std::string out;
  std::optional<ExitStatus> ended;
  ChildHandlers handlers;
  handlers.on_output = [&](Stream stream, std::string_view bytes) {
    if (stream == Stream::Stdout) out.append(bytes);
  };
  handlers.on_exit = [&](ExitStatus status) { ended = status; };
  std::unique_ptr<Child> child;
  auto spec = shell("sleep 60 & echo $!; while read line; do echo \"got $line\"; done");
  spec.input = Input::Pipe;
  runner.spawn(std::move(spec), std::move(handlers), [&](Result<std::unique_ptr<Child>> started) {
    ASSERT_TRUE(started) << started.error();
    child = std::move(*started);
  });
  ASSERT_TRUE(child);
  ASSERT_TRUE(pump_until([&] { return out.find('\n') != std::string::npos; }));
  const pid_t grandchild = std::stoi(out);

  std::optional<Status> written;
  child->write_input("hello\n", [&](Status status) { written = status; });
  ASSERT_TRUE(pump_until([&] { return written.has_value(); }));
  EXPECT_TRUE(*written);
  ASSERT_TRUE(pump_until([&] { return out.find("got hello\n") != std::string::npos; }));

  EXPECT_TRUE(child->kill());
  ASSERT_TRUE(pump_until([&] { return ended.has_value(); }));
  EXPECT_EQ(exit_status_text(ended->wait_status), "signal: 9 (SIGKILL)");
  EXPECT_TRUE(pump_until([&] { return process_gone(grandchild); }))
      << "the grandchild in the child's group is ended too";

  // Once ended, a kill does nothing and input fails.
  EXPECT_TRUE(child->kill());
  std::optional<Status> late;
  child->write_input("x", [&](Status status) { late = status; });
  ASSERT_TRUE(late.has_value());
  EXPECT_EQ(late->error(), "the process does not read its input");
}

TEST(ProcessRunner, ToolRunsTakeTheirSlotsInOrderOfArrival) {
  testing::CallRecorder loop;
  testing::ScratchFolder scratch;
  // Each run names its cost in its file name: big- takes two of the three slots, free- none.
  Runner runner(3);
  runner.set_cost([](const Spec& spec, unsigned slots) -> unsigned {
    const auto name = spec.program.filename().string();
    if (name.starts_with("free")) return 0;
    return name.starts_with("big") ? std::min(2u, slots) : 1;
  });
  for (const char* name : {"small1", "small2", "big", "small3", "free"}) {
    std::ofstream(scratch / name)
        << "#!/bin/sh\ntouch \"$0.started\"\nwhile [ ! -e \"$0.release\" ]; do sleep 0.02; done\n";
    std::filesystem::permissions(scratch / name, std::filesystem::perms::owner_all);
  }
  const auto started = [&](const char* name) {
    return std::filesystem::exists(scratch / (std::string(name) + ".started"));
  };
  const auto release = [&](const char* name) {
    std::ofstream(scratch / (std::string(name) + ".release")) << "";
  };
  int finished = 0;
  for (const char* name : {"small1", "small2", "big", "small3"}) {
    runner.run_to_end(Spec(scratch / name), [&](Result<Finished> done) {
      EXPECT_TRUE(done) << done.error();
      ++finished;
    });
  }
  ASSERT_TRUE(pump_until([&] { return started("small1") && started("small2"); }));
  // Two of three slots taken: the big run waits, and the small one behind it does not pass it.
  EXPECT_EQ(runner.busy(), 2u);
  EXPECT_EQ(runner.waiting(), 2u);
  // A run that takes no slot starts at once, whatever waits.
  runner.run_to_end(Spec(scratch / "free"), [&](Result<Finished>) { ++finished; });
  ASSERT_TRUE(pump_until([&] { return started("free"); }));
  EXPECT_FALSE(started("big"));
  EXPECT_FALSE(started("small3"));

  release("small1");
  ASSERT_TRUE(pump_until([&] { return started("big"); }));
  EXPECT_EQ(runner.busy(), 3u);
  EXPECT_FALSE(started("small3")) << "1 + 2 slots are taken";
  release("small2");
  ASSERT_TRUE(pump_until([&] { return started("small3"); }));
  for (const char* name : {"big", "small3", "free"}) release(name);
  ASSERT_TRUE(pump_until([&] { return finished == 5; }));
  EXPECT_EQ(runner.busy(), 0u);
  EXPECT_EQ(runner.waiting(), 0u);
}

TEST(ProcessRunner, ARunThatCannotStartGivesItsSlotBack) {
  testing::CallRecorder loop;
  Runner runner(1);
  for (int round = 0; round < 3; ++round) {
    auto missing = run_through(runner, Spec("/no/such/program"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(runner.busy(), 0u);
  }
  EXPECT_TRUE(run_through(runner, shell("exit 0")));
}

// Nobody waits for a child dropped before its end (its caller went): it is still collected
// when it ends, so no zombie stays for the rest of the program's life.
TEST(ProcessRunner, AChildDroppedBeforeItsEndIsStillReaped) {
  testing::CallRecorder loop;
  auto child = Child::start(shell("sleep 0.1"), {});
  ASSERT_TRUE(child) << child.error();
  const auto stat = "/proc/" + std::to_string((*child)->pid()) + "/stat";
  child->reset();
  EXPECT_TRUE(pump_until([&] { return read_file(stat).empty(); }));
}

// A start whose caller throws (out of memory, say) is one failed start: the queue goes on, and
// the run whose end let it in still hears of its own end.
TEST(ProcessRunner, AStartThatThrowsStopsNeitherTheQueueNorTheRunBeforeIt) {
  testing::CallRecorder loop;
  Runner runner(1);
  std::optional<Result<Finished>> first;
  runner.run_to_end(shell("sleep 0.2"), [&](Result<Finished> done) { first = std::move(done); });
  int throwing_starts = 0;
  runner.spawn(shell("exit 0"), {}, [&](Result<std::unique_ptr<Child>>) {
    ++throwing_starts;
    throw std::bad_alloc();
  });
  EXPECT_EQ(runner.waiting(), 1u);

  ASSERT_TRUE(pump_until([&] { return first.has_value(); }));
  ASSERT_TRUE(*first) << first->error();
  EXPECT_EQ(throwing_starts, 1);
  const auto later = run_through(runner, shell("printf later"));
  ASSERT_TRUE(later) << later.error();
  EXPECT_EQ(later->out, "later");
  EXPECT_TRUE(pump_until([&] { return runner.busy() == 0; }));
}

TEST(Process, ADetachedChildKeepsNothingOfOursAndIsReaped) {
  testing::CallRecorder loop;
  testing::ScratchFolder scratch;
  const auto report = scratch / "report";
  fw::UniqueFd leaked(::open("/dev/null", O_RDONLY));
  ASSERT_TRUE(leaked);
  // The shell expands every word before the report's redirection applies, so each value is
  // the detached shell's own; the count's substitution holds one pipe end of it open meanwhile.
  auto pid = start_detached(
      shell("printf '%s\\n' $$ \"$(cut -d' ' -f6 /proc/$$/stat)\" \"$(readlink /proc/$$/fd/0)\" "
            "\"$(readlink /proc/$$/fd/1)\" \"$(readlink /proc/$$/fd/2)\" "
            "\"$(ls /proc/$$/fd | wc -l)\" > \"$1.part\"; mv \"$1.part\" \"$1\"",
            {report.string()}));
  leaked.reset();
  ASSERT_TRUE(pid) << pid.error();
  ASSERT_TRUE(pump_until([&] { return std::filesystem::exists(report); }));
  std::istringstream lines(read_file(report));
  std::string own, session, in, out, err, count;
  lines >> own >> session >> in >> out >> err >> count;
  EXPECT_EQ(own, std::to_string(*pid));
  EXPECT_EQ(session, own) << "a session of its own";
  EXPECT_EQ(in, "/dev/null");
  EXPECT_EQ(out, "/dev/null");
  EXPECT_EQ(err, "/dev/null");
  EXPECT_EQ(count, "4") << "0, 1, 2 and the pipe of the count's substitution";
  EXPECT_TRUE(pump_until([&] { return read_file("/proc/" + own + "/stat").empty(); }))
      << "reaped, no zombie left";
}

// The update guard's way of starting: it must carry on when the program turns into another,
// and tell its story on the program's own output.
TEST(Process, AnUnwaitedChildStaysBesideUsWithItsChannelAndOurEnvironmentChanged) {
  testing::ScratchFolder scratch;
  const auto report = scratch / "report";
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  fw::UniqueFd from(ends[0]), to(ends[1]);
  fw::UniqueFd leaked(::open("/dev/null", O_RDONLY));
  ASSERT_TRUE(leaked);
  auto spec = shell(
      "read said <&3; printf '%s\\n' \"$said\" \"$(cut -d' ' -f5 /proc/$$/stat)\" "
      "\"$(readlink /proc/$$/fd/0)\" \"$(readlink /proc/$$/fd/2)\" \"$(ls /proc/$$/fd | wc -l)\" "
      "\"$ONLY\" \"${FW_TEST_KEPT:-none}\" \"$FW_TEST_REPLACED\" > \"$1\"",
      {report.string()});
  ::setenv("FW_TEST_KEPT", "kept", 1);
  ::setenv("FW_TEST_REPLACED", "ours", 1);
  spec.environment = {"ONLY=this", "FW_TEST_REPLACED=theirs"};
  spec.channel = from.get();
  auto pid = start_unwaited(spec);
  ::unsetenv("FW_TEST_KEPT");
  ::unsetenv("FW_TEST_REPLACED");
  from.reset();
  leaked.reset();
  ASSERT_TRUE(pid) << pid.error();
  ASSERT_EQ(::write(to.get(), "started\n", 8), 8);
  to.reset();
  int status = 0;
  ASSERT_EQ(::waitpid(*pid, &status, 0), *pid) << "nothing but its starter reaps it";
  EXPECT_EQ(exit_status_text(status), "exit status: 0");

  std::istringstream lines(read_file(report));
  std::string said, group, in, err, count, only, kept, replaced;
  lines >> said >> group >> in >> err >> count >> only >> kept >> replaced;
  EXPECT_EQ(said, "started") << "what came through its channel";
  EXPECT_EQ(group, std::to_string(::getpgrp())) << "our process group";
  EXPECT_EQ(in, "/dev/null");
  std::error_code unreadable;
  EXPECT_EQ(err, std::filesystem::read_symlink("/proc/self/fd/2", unreadable).string())
      << "our standard error";
  EXPECT_EQ(count, "5") << "0, 1, 2, the channel and the pipe of the count's substitution";
  EXPECT_EQ(only, "this");
  EXPECT_EQ(kept, "kept") << "the rest of our environment";
  EXPECT_EQ(replaced, "theirs") << "a variable it was given in place of ours";

  auto refused = Spec("/bin/true");
  refused.channel = STDOUT_FILENO;
  auto not_started = start_unwaited(refused);
  ASSERT_FALSE(not_started);
  EXPECT_EQ(not_started.error(), "a channel to a child must be a descriptor above 2");
}

// The stand-in of the process tests running the steps of its script.
Spec script(std::vector<std::string> steps) {
  steps.insert(steps.begin(), "--script");
  return Spec(FW_ARGV_ECHO, std::move(steps));
}

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// A hostile input makes a program ask for more memory than any real one needs: under its limit
// the request fails in the child, which ends by itself, and the machine never gives it away.
TEST(ProcessLimits, AChildGetsNoMoreMemoryThanItsLimit) {
  testing::CallRecorder loop;
  Runner runner;
  const struct {
    const char* name;
    const char* megabytes;
    std::optional<std::uint64_t> limit;
    const char* out;
    int code;
  } cases[] = {
      {"within its limit", "64", 256 * kMiB, "allocated\n", 0},
      {"beyond its limit", "320", 256 * kMiB, "", 3},
      {"no limit", "320", std::nullopt, "allocated\n", 0},
  };
  for (const auto& c : cases) {
    auto spec = script({std::string("alloc:") + c.megabytes});
    spec.limits.memory = c.limit;
    auto done = run_through(runner, std::move(spec));
    ASSERT_TRUE(done) << c.name << ": " << done.error();
    EXPECT_EQ(done->out, c.out) << c.name;
    EXPECT_EQ(done->status.code(), c.code) << c.name;
    EXPECT_EQ(done->status.stopped, Stop::None) << c.name;
  }
}

// A child past its time limit goes with everything it started in its group, and its end says
// why; the runner's limits of a program hold for every run of it.
TEST(ProcessLimits, AChildPastItsTimeLimitIsKilledWithItsGroup) {
  testing::CallRecorder loop;
  testing::ScratchFolder scratch;
  Runner runner;
  runner.set_limits([&](const std::filesystem::path& program) {
    Limits limits;
    if (program == "/bin/sh") limits.time = std::chrono::seconds(1);
    return limits;
  });
  const auto started = std::chrono::steady_clock::now();
  auto done = run_through(
      runner, shell("sleep 60 & echo $! > \"$1\"; wait", {(scratch / "grandchild").string()}));
  ASSERT_TRUE(done) << done.error();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  EXPECT_EQ(done->status.stopped, Stop::TimeLimit);
  EXPECT_EQ(done->status.signal(), SIGKILL);
  EXPECT_FALSE(done->status.success());
  const pid_t grandchild = std::stoi(read_file(scratch / "grandchild"));
  EXPECT_TRUE(pump_until([&] { return process_gone(grandchild); }));

  // Ended in time: nothing to report.
  auto quick = run_through(runner, shell("exit 0"));
  ASSERT_TRUE(quick);
  EXPECT_EQ(quick->status.stopped, Stop::None);
  EXPECT_TRUE(quick->status.success());
}

// A program run to its end on the caller's thread keeps the same limits.
TEST(ProcessLimits, RunHereKeepsTheLimitsToo) {
  auto greedy = script({"alloc:512"});
  greedy.limits.memory = 256 * kMiB;
  auto refused = run_here(greedy);
  ASSERT_TRUE(refused) << refused.error();
  EXPECT_EQ(refused->status.code(), 3);
  EXPECT_EQ(refused->err, "refused");

  auto slow = script({"out:started\\n", "sleep:60000"});
  slow.limits.time = std::chrono::seconds(1);
  const auto started = std::chrono::steady_clock::now();
  auto stopped = run_here(slow);
  ASSERT_TRUE(stopped) << stopped.error();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
  EXPECT_EQ(stopped->status.stopped, Stop::TimeLimit);
  EXPECT_EQ(stopped->status.signal(), SIGKILL);
  EXPECT_EQ(stopped->out, "started\n");
}

// Runs of the stand-in that wait for a release file and note their start and their process
// group's member, for the tests of stopping runs.
class StoppingRuns : public ::testing::Test {
 protected:
  struct Run {
    std::optional<Result<Finished>> done;
  };

  // Starts run `name` for `owner` (with `id`) through run_to_end.
  Run& start(const std::string& name, const std::string& owner, const std::string& id = "") {
    auto& run = runs_[name];
    runner_.run_to_end(
        shell("sleep 60 & echo $! > \"$1.member\"; touch \"$1.started\"; "
              "while [ ! -e \"$1.release\" ]; do sleep 0.02; done",
              {(scratch_ / name).string()}),
        [&run](Result<Finished> finished) { run.done = std::move(finished); }, RunTag{owner, id});
    return run;
  }
  bool started(const std::string& name) const {
    return std::filesystem::exists(scratch_ / (name + ".started"));
  }
  pid_t member(const std::string& name) const {
    return std::stoi(read_file(scratch_ / (name + ".member")));
  }
  void release(const std::string& name) { std::ofstream(scratch_ / (name + ".release")) << ""; }

  testing::CallRecorder loop_;
  testing::ScratchFolder scratch_;
  Runner runner_{2};
  std::map<std::string, Run> runs_;
};

// A window that goes takes its runs along at once: the running ones die with their groups, the
// queued ones never start, and the next window's runs take the slots straight away.
TEST_F(StoppingRuns, AnOwnerThatGoesEndsItsRunsAndEmptiesItsQueue) {
  for (const char* name : {"a1", "a2", "a3", "a4"}) start(name, "app");
  ASSERT_TRUE(pump_until([&] { return started("a1") && started("a2"); }));
  const pid_t a1_member = member("a1");
  EXPECT_EQ(runner_.runs_of("app"), 4u);

  runner_.cancel_owner("app");
  auto& b = start("b", "tray");
  ASSERT_TRUE(pump_until([&] { return started("b"); })) << "the next run starts at once";
  ASSERT_TRUE(pump_until([&] { return runs_["a1"].done && runs_["a2"].done; }));
  for (const char* name : {"a1", "a2", "a3", "a4"}) {
    ASSERT_TRUE(runs_[name].done.has_value()) << name;
    ASSERT_TRUE(*runs_[name].done) << name;
    EXPECT_EQ((*runs_[name].done)->status.stopped, Stop::Cancelled) << name;
    EXPECT_EQ((*runs_[name].done)->status.signal(), SIGKILL) << name;
  }
  EXPECT_FALSE(started("a3"));
  EXPECT_FALSE(started("a4"));
  EXPECT_TRUE(pump_until([&] { return process_gone(a1_member); }))
      << "what a run started in its group goes with it";
  EXPECT_EQ(runner_.runs_of("app"), 0u);

  release("b");
  ASSERT_TRUE(pump_until([&] { return b.done.has_value(); }));
  ASSERT_TRUE(*b.done);
  EXPECT_TRUE((*b.done)->status.success());
}

// A page stops one row: by the id it gave the run, queued or running, and only its own.
TEST_F(StoppingRuns, OneRunIsCancelledByItsOwnersIdOnly) {
  start("running", "app", "row-1");
  start("other", "app", "row-2");
  start("queued", "app", "row-3");
  ASSERT_TRUE(pump_until([&] { return started("running") && started("other"); }));

  EXPECT_FALSE(runner_.cancel("tray", "row-1")) << "another window's run is out of reach";
  EXPECT_FALSE(runner_.cancel("app", "no-such-row"));
  EXPECT_TRUE(runner_.cancel("app", "row-3"));
  ASSERT_TRUE(runs_["queued"].done.has_value()) << "a queued run is answered at once";
  EXPECT_EQ((*runs_["queued"].done)->status.stopped, Stop::Cancelled);
  EXPECT_TRUE(runner_.cancel("app", "row-1"));
  ASSERT_TRUE(pump_until([&] { return runs_["running"].done.has_value(); }));
  EXPECT_EQ((*runs_["running"].done)->status.stopped, Stop::Cancelled);
  EXPECT_FALSE(runner_.cancel("app", "row-1")) << "ended: nothing left to cancel";

  release("other");
  ASSERT_TRUE(pump_until([&] { return runs_["other"].done.has_value(); }));
  EXPECT_TRUE((*runs_["other"].done)->status.success());
  EXPECT_FALSE(started("queued"));
}

// At the exit nothing outlives the program and nothing more starts.
TEST_F(StoppingRuns, StopEndsEveryRunningGroup) {
  start("first", "app");
  start("second", "tray");
  start("third", "app");
  ASSERT_TRUE(pump_until([&] { return started("first") && started("second"); }));
  const pid_t first = member("first");
  const pid_t second = member("second");
  runner_.stop();
  EXPECT_TRUE(pump_until([&] { return process_gone(first) && process_gone(second); }));
  ASSERT_TRUE(pump_until([&] { return runs_["first"].done && runs_["second"].done; }));
  EXPECT_EQ((*runs_["second"].done)->status.stopped, Stop::Cancelled);
  EXPECT_FALSE(started("third"));
}

// A spawned run cancelled before its start never starts; its caller hears so.
TEST_F(StoppingRuns, ASpawnCancelledBeforeItsStartNeverStarts) {
  start("one", "app");
  start("two", "app");
  std::optional<Result<std::unique_ptr<Child>>> spawned;
  runner_.spawn(
      shell("touch \"$1\"", {(scratch_ / "spawned").string()}), {},
      [&](Result<std::unique_ptr<Child>> child) { spawned = std::move(child); },
      RunTag{"app", "later"});
  EXPECT_TRUE(runner_.cancel("app", "later"));
  ASSERT_TRUE(spawned.has_value());
  ASSERT_FALSE(*spawned);
  EXPECT_EQ(spawned->error(), "the run was cancelled before it started");
  runner_.cancel_owner("app");
  ASSERT_TRUE(pump_until([&] { return runs_["one"].done && runs_["two"].done; }));
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "spawned"));
}

TEST(ExitStatusText, CodesSignalsAndCores) {
  EXPECT_EQ(exit_status_text(0), "exit status: 0");
  EXPECT_EQ(exit_status_text(99 << 8), "exit status: 99");
  EXPECT_EQ(exit_status_text(9), "signal: 9 (SIGKILL)");
  EXPECT_EQ(exit_status_text(15), "signal: 15 (SIGTERM)");
  EXPECT_EQ(exit_status_text(11 | 0x80), "signal: 11 (SIGSEGV) (core dumped)");
}

TEST(PieceSplitter, CutsAtLineFeedsElseCarriageReturns) {
  PieceSplitter pieces;
  EXPECT_EQ(pieces.push("a\nb"), (std::vector<std::string>{"a\n"}));
  EXPECT_EQ(pieces.push("\r50%\r"), (std::vector<std::string>{"b\r", "50%\r"}));
  EXPECT_EQ(pieces.push("x\r\ny"), (std::vector<std::string>{"x\r\n"}));
  EXPECT_EQ(pieces.finish(), "y");
  EXPECT_EQ(pieces.finish(), "");
}

}  // namespace
}  // namespace fw::process
