#pragma once
// One child process of the shell plugin, driven by the main loop: started with an argument
// list (no shell), in a process group of its own, its output read without blocking as it
// arrives, its end observed through a child watch. Main thread only.
#include <glib.h>
#include <sys/types.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/result.h"

namespace fw::shell {

enum class Stream { Stdout, Stderr };

// How a child ended: an exit code, or the signal that ended it.
struct ExitStatus {
  std::optional<int> code;
  std::optional<int> signal;
};

struct ChildSpec {
  std::filesystem::path program;
  std::vector<std::string> args;
  std::optional<std::filesystem::path> cwd;
  // true: a pipe the plugin can write to; false: the child reads end of file at once.
  bool stdin_pipe = false;
};

struct ChildHandlers {
  // Bytes as they arrive; the chunks of one stream come in order.
  std::function<void(Stream, std::string_view)> on_output;
  // Once, after the last output of both streams. The child may be destroyed from here.
  std::function<void(ExitStatus)> on_exit;
};

class Child {
 public:
  // Starts the program. The error text names the system's cause, never an argument.
  static Result<std::unique_ptr<Child>> start(const ChildSpec& spec, ChildHandlers handlers);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool exited() const { return exited_; }

  // SIGKILL to this child only. Once it has ended this does nothing: the signal can never
  // reach another process that reuses the id.
  Status kill();

  // Queues bytes for the child's input; `done` runs on the main thread once they are all
  // written, or with the failure.
  void write_input(std::string bytes, std::function<void(Status)> done);

 private:
  Child() = default;
  struct Pipe {
    int fd = -1;
    GSource* source = nullptr;
  };
  struct PendingWrite {
    std::string bytes;
    std::size_t written = 0;
    std::function<void(Status)> done;
  };

  enum class ReadOutcome { Data, Again, End };

  void watch_output(Pipe& pipe, Stream stream);
  // Reads one chunk of what is there and hands it on.
  ReadOutcome read_some(Pipe& pipe, Stream stream);
  void close_pipe(Pipe& pipe);
  void on_child_exit(int wait_status);
  void flush_input();
  void fail_input(const std::string& cause);

  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool exited_ = false;
  Pipe out_;
  Pipe err_;
  Pipe in_;
  GSource* child_watch_ = nullptr;
  std::deque<PendingWrite> pending_;
  ChildHandlers handlers_;
};

// Cuts a stream into the pieces pages receive: up to and including a line feed; when the
// bytes held hold none, up to and including a carriage return.
class PieceSplitter {
 public:
  // Appends bytes and returns every piece now complete.
  std::vector<std::string> push(std::string_view bytes);
  // The rest at the end of the stream (empty when nothing is held).
  std::string finish();

 private:
  std::string held_;
};

}  // namespace fw::shell
