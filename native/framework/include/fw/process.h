#pragma once
// The one way the framework and the program start other programs. A program is started by its
// path with an argument list (no shell, no search path), with an empty signal mask and default
// signal handling, and with no descriptor of ours beyond its three standard streams.
//
// - run_here: to its end on the calling thread (a start-up step that must wait for it).
// - Child: a running child driven by the main loop: output as it arrives, input through a pipe,
//   its end through a child watch; kill() ends its whole process group.
// - Runner: runs to the end or spawns from the main loop; waiting never holds a thread, and tool
//   runs queue for a limited number of slots so a batch cannot swamp the machine. Each run may
//   belong to an owner (a window) and carry an id, so one run or all runs of a window can be
//   stopped, queued or running; every tool program gets its memory and time limits.
// - start_detached: a program that outlives us (its own session, /dev/null as its streams).
// - start_unwaited: a program that carries on beside us and after us (our session, our output).
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/result.h"
#include "fw/unique_fd.h"

namespace fw::process {

enum class Input {
  Null,  // the child reads end of file at once
  Pipe,  // the parent writes through Child::write_input
};

// What one child may use. A limit left out is no limit.
struct Limits {
  // Bytes of private writable memory (the data limit, RLIMIT_DATA): an allocation past it
  // fails in the child. Not the address space, which libraries and thread stacks reserve
  // far beyond what a program uses.
  std::optional<std::uint64_t> memory;
  // Wall-clock time from the start, after which the child's whole process group is killed.
  std::optional<std::chrono::seconds> time;
};

struct Spec {
  Spec(std::filesystem::path program_path, std::vector<std::string> arguments = {})
      : program(std::move(program_path)), args(std::move(arguments)) {}

  std::filesystem::path program;
  std::vector<std::string> args;  // argv[1..]: each value exactly one argument
  // argv[0]; empty: the program's path. Multi-call programs reached through a link care.
  std::string name;
  std::optional<std::filesystem::path> cwd;
  Input input = Input::Null;
  Limits limits;
  // "NAME=value" entries that replace (or add) those variables of this program's environment;
  // the child gets the rest unchanged.
  std::vector<std::string> environment;
  // A descriptor of ours above 2 that the child finds as its descriptor 3 (a channel between
  // the two); -1: none.
  int channel = -1;
};

// Why a child was ended by us rather than by itself or by a kill its caller asked for.
enum class Stop {
  None,
  TimeLimit,  // it ran past its time limit
  Cancelled,  // its run was cancelled: by its id, because its owner went, or at the exit
};

// How a child ended, as waitpid(2) reports it, and whether we stopped it.
struct ExitStatus {
  int wait_status = 0;
  Stop stopped = Stop::None;
  std::optional<int> code() const;
  std::optional<int> signal() const;
  bool success() const { return code() == 0 && stopped == Stop::None; }
};

// "time-limit", "cancelled", or null: the value pages get for a stop.
const char* stop_name(Stop stop);

// "exit status: N", or "signal: N (SIGNAME)", followed by " (core dumped)" when a core was
// written.
std::string exit_status_text(int wait_status);
// "<the system's description> (os error N)".
std::string os_error_text(int number);

struct Finished {
  ExitStatus status;
  std::string out;  // raw bytes
  std::string err;
};

// Runs the program to its end on this thread, reading both outputs at the same time, under the
// limits of its spec (past its time limit the child alone is killed: it stays in this
// program's process group). A start that fails answers os_error_text of its cause.
Result<Finished> run_here(const Spec& spec);

// Starts a program that outlives this one: a session of its own, /dev/null as its standard
// input, output and error, and nothing else of ours. Nobody waits for it; where a main loop
// runs, it reaps the child when it ends.
Result<pid_t> start_detached(const Spec& spec);

// Starts a program that carries on when this one ends or turns into another program (exec):
// it stays in this program's session and process group, writes to its standard output and
// error and reads /dev/null. Nobody here waits for it: whatever runs in this process later
// collects it by its id.
Result<pid_t> start_unwaited(const Spec& spec);

enum class Stream { Stdout, Stderr };

struct ChildHandlers {
  // Bytes as they arrive; the chunks of one stream come in order.
  std::function<void(Stream, std::string_view)> on_output;
  // Once, after the last output of both streams. The child may be destroyed from here.
  std::function<void(ExitStatus)> on_exit;
};

// Ends a child and every process of its group. The child shares it with whoever else may end
// it (the runner, for a cancel, a closed window or the exit), and it stays safe to use after
// the child is gone: once the child's end has been seen, or its descriptor says it is gone, it
// does nothing, so the signal can never reach a process that reuses the id. Main thread only.
class ChildControl {
 public:
  ChildControl(pid_t pid, UniqueFd pidfd) : pid_(pid), pidfd_(std::move(pidfd)) {}

  // SIGKILL to the child and its group.
  Status kill();
  // The same, remembering why; the first reason given stays.
  void stop(Stop reason);
  Stop stopped() const { return stopped_; }
  bool ended() const { return ended_; }
  // Called by the child once its end is seen: from then on nothing is signalled.
  void mark_ended();

 private:
  pid_t pid_;
  UniqueFd pidfd_;
  bool ended_ = false;
  Stop stopped_ = Stop::None;
};

// A running child of the main loop, in a process group of its own, under the limits of its
// spec. Main thread only.
class Child {
 public:
  static Result<std::unique_ptr<Child>> start(const Spec& spec, ChildHandlers handlers);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool exited() const { return exited_; }
  const std::shared_ptr<ChildControl>& control() const { return control_; }

  // SIGKILL to the child and every process of its group. Once the child has ended this does
  // nothing: the signal can never reach a process that reuses the id.
  Status kill();

  // Queues bytes for the child's input; `done` runs on the main thread once they are all
  // written, or with the failure.
  void write_input(std::string bytes, std::function<void(Status)> done);

 private:
  Child() = default;
  struct Pipe;
  struct PendingWrite {
    std::string bytes;
    std::size_t written = 0;
    std::function<void(Status)> done;
  };
  enum class ReadOutcome { Data, Again, End };

  void watch_output(Pipe& pipe, Stream stream);
  ReadOutcome read_some(Pipe& pipe, Stream stream);
  void on_child_exit(int wait_status);
  void flush_input();
  void fail_input(const std::string& cause);

  pid_t pid_ = -1;
  bool exited_ = false;
  std::shared_ptr<ChildControl> control_;
  std::unique_ptr<Pipe> out_;
  std::unique_ptr<Pipe> err_;
  std::unique_ptr<Pipe> in_;
  struct Watch;
  std::unique_ptr<Watch> watch_;
  std::deque<PendingWrite> pending_;
  ChildHandlers handlers_;
};

// Cuts a stream into pieces: up to and including a line feed; when the bytes held hold none,
// up to and including a carriage return.
class PieceSplitter {
 public:
  // Appends bytes and returns every piece now complete.
  std::vector<std::string> push(std::string_view bytes);
  // The rest at the end of the stream (empty when nothing is held).
  std::string finish();

 private:
  std::string held_;
};

// Who a run belongs to and how its owner names it; either may be empty (no owner: only the
// exit ends it; no id: it cannot be cancelled alone).
struct RunTag {
  std::string owner;  // the window that asked for the run
  std::string id;     // chosen by the owner
};

// Starts children from the main loop. A run whose program costs N slots waits, in order of
// arrival, until N of the runner's slots are free and holds them until the child ends; a cost
// of 0 never waits (quick helpers, such as one that ends another run). Every run gets the
// limits its program is given. Main thread only.
class Runner {
 public:
  // The slots a run of `spec` takes of `slots` while it runs (more than `slots` counts as all).
  using Cost = std::function<unsigned(const Spec& spec, unsigned slots)>;
  // The limits `program` runs under; a spec's own limits count only where this gives none.
  using LimitsOf = std::function<Limits(const std::filesystem::path& program)>;

  // About one slot per processor.
  Runner();
  explicit Runner(unsigned slots);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Until set, every program costs one slot.
  void set_cost(Cost cost);
  // Until set, a run has only the limits of its spec.
  void set_limits(LimitsOf limits);
  // Ends everything: what waits is dropped with its callbacks (their owner is going) and never
  // starts, every running child is killed with its process group, and nothing starts any more.
  void stop();
  // Cancels every run of `owner`: the queued ones never start, the running ones are killed with
  // their process groups at once (their ends report Stop::Cancelled).
  void cancel_owner(const std::string& owner);
  // Cancels the runs of `owner` named `id` in the same way; false when it has none (ended
  // already, or never started by that owner).
  bool cancel(const std::string& owner, const std::string& id);

  using Started = std::function<void(Result<std::unique_ptr<Child>>)>;
  using Done = std::function<void(Result<Finished>)>;

  // Spawns once its slots are free; `started` gets the child or why it could not start (also a
  // cancel that came first).
  void spawn(Spec spec, ChildHandlers handlers, Started started, RunTag tag = {});
  // Runs to the end; `done` gets both outputs and the status, or why it could not start. A run
  // cancelled before it started ends as killed at once, with Stop::Cancelled.
  void run_to_end(Spec spec, Done done, RunTag tag = {});

  unsigned slots() const;
  unsigned busy() const;
  std::size_t waiting() const;
  // Runs of `owner` that wait or run.
  std::size_t runs_of(const std::string& owner) const;

 private:
  struct State;
  // The one way a run is admitted; `cancelled` answers its caller when it is cancelled before
  // it started.
  void admit(Spec spec, ChildHandlers handlers, Started started, RunTag tag,
             std::function<void()> cancelled);

  std::shared_ptr<State> state_;
};

}  // namespace fw::process
