#pragma once
// The one way the framework and the program start other programs. A program is started by its
// path with an argument list (no shell, no search path), with an empty signal mask and default
// signal handling, and with no descriptor of ours beyond its three standard streams.
//
// - run_here: to its end on the calling thread (a start-up step that must wait for it).
// - Child: a running child driven by the main loop: output as it arrives, input through a pipe,
//   its end through a child watch; kill() ends its whole process group.
// - Runner: runs to the end or spawns from the main loop; waiting never holds a thread, and tool
//   runs queue for a limited number of slots so a batch cannot swamp the machine.
// - start_detached: a program that outlives us (its own session, /dev/null as its streams).
#include <sys/types.h>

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

namespace fw::process {

enum class Input {
  Null,  // the child reads end of file at once
  Pipe,  // the parent writes through Child::write_input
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
  // "NAME=value" entries that replace (or add) those variables of this program's environment;
  // the child gets the rest unchanged.
  std::vector<std::string> environment;
};

// How a child ended, as waitpid(2) reports it.
struct ExitStatus {
  int wait_status = 0;
  std::optional<int> code() const;
  std::optional<int> signal() const;
  bool success() const { return code() == 0; }
};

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

// Runs the program to its end on this thread, reading both outputs at the same time. A start
// that fails answers os_error_text of its cause.
Result<Finished> run_here(const Spec& spec);

// Starts a program that outlives this one: a session of its own, /dev/null as its standard
// input, output and error, and nothing else of ours. Nobody waits for it; where a main loop
// runs, it reaps the child when it ends.
Result<pid_t> start_detached(const Spec& spec);

enum class Stream { Stdout, Stderr };

struct ChildHandlers {
  // Bytes as they arrive; the chunks of one stream come in order.
  std::function<void(Stream, std::string_view)> on_output;
  // Once, after the last output of both streams. The child may be destroyed from here.
  std::function<void(ExitStatus)> on_exit;
};

// A running child of the main loop, in a process group of its own. Main thread only.
class Child {
 public:
  static Result<std::unique_ptr<Child>> start(const Spec& spec, ChildHandlers handlers);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool exited() const { return exited_; }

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

// Starts children from the main loop. A run whose program costs N slots waits, in order of
// arrival, until N of the runner's slots are free and holds them until the child ends; a cost
// of 0 never waits (quick helpers, such as one that ends another run). A spawn still waiting
// can be withdrawn. Main thread only.
class Runner {
 public:
  // The slots a run of `spec` takes of `slots` while it runs (more than `slots` counts as all).
  using Cost = std::function<unsigned(const Spec& spec, unsigned slots)>;
  // Names one spawn for `withdraw`.
  using Ticket = std::uint64_t;

  // About one slot per processor.
  Runner();
  explicit Runner(unsigned slots);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Until set, every program costs one slot.
  void set_cost(Cost cost);
  // Drops what waits and starts nothing more: the owner of the callbacks is going.
  void stop();

  using Started = std::function<void(Result<std::unique_ptr<Child>>)>;
  using Done = std::function<void(Result<Finished>)>;

  // Spawns once its slots are free; `started` gets the child or why it could not start.
  Ticket spawn(Spec spec, ChildHandlers handlers, Started started);
  // A spawn still waiting for its slots never starts and its callbacks are dropped; true when
  // it was waiting (false once it started, or for a ticket it never gave).
  bool withdraw(Ticket ticket);
  // Runs to the end; `done` gets both outputs and the status, or why it could not start.
  void run_to_end(Spec spec, Done done);

  unsigned slots() const;
  unsigned busy() const;
  std::size_t waiting() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace fw::process
