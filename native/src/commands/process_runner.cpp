/*
 * Starts one child with posix_spawn, collects both its outputs through pipes and reaps it, all on
 * the calling thread. The order matters: the parent drops its write ends right after the start,
 * drains both pipes to their ends, closes them and only then waits for the child's id. Failures
 * along the way come back as error text, while a child that ran and ended badly is still a
 * successful result whose wait status the caller must examine. Two text helpers turn such a status
 * and an argument list into readable form.
 */
#include "commands/process_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "commands/tool_paths.h"

extern char** environ;

namespace vantorel {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// Sole owner of a descriptor, with -1 meaning none. It cannot be copied, since two owners would
// close the same number twice and the second close could hit a descriptor opened meanwhile by
// another thread.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Overwrites without closing what was held, so it is meant for an Fd that is still empty.
  int* out() { return &fd_; }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
  // Returns 0 or the errno value. Close-on-exec keeps a child started by another thread at the
  // same moment from inheriting a write end, which would hold back end of file here until that
  // child ended too.
  int open() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
    *read.out() = ends[0];
    *write.out() = ends[1];
    return 0;
  }
};

struct SpawnFileActions {
  posix_spawn_file_actions_t actions{};
  SpawnFileActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
};

struct SpawnAttributes {
  posix_spawnattr_t attributes{};
  SpawnAttributes() { posix_spawnattr_init(&attributes); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

// Reads both pipes until each reaches its end, whichever the child fills first.
int drain(int out_fd, int err_fd, std::string& out, std::string& err) {
  // One thread serves both pipes. Reading one to its end first could deadlock: the child would
  // block writing to the other once it filled, and never close the first.
  std::array<pollfd, 2> fds{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}};
  std::array<std::string*, 2> into{&out, &err};
  std::array<char, kReadChunk> buffer{};
  int open = 2;
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // Any event leads to a read, not just POLLIN: a closed write end may report only POLLHUP,
      // and the read returning 0 is what ends that stream.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (got > 0) {
        into[i]->append(buffer.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        // poll ignores a negative descriptor, so the finished pipe stops waking the loop while the
        // other goes on.
        fds[i].fd = -1;  // end of stream (or a broken pipe, which ends it just the same)
        --open;
      }
    }
  }
  return 0;
}

// For example, 9 gives "SIGKILL". Realtime signals have no abbreviation and are written as an
// offset from SIGRTMIN, which is a runtime value in glibc and so cannot be a case label.
std::string signal_name(int number) {
  if (const char* abbreviation = ::sigabbrev_np(number)) {
    return std::string("SIG") + abbreviation;
  }
  if (number >= SIGRTMIN && number <= SIGRTMAX) {
    return "SIGRTMIN+" + std::to_string(number - SIGRTMIN);
  }
  return "unknown signal";
}

}  // namespace

fw::Result<ProcessOutcome> run_process(const std::filesystem::path& program,
                                       const std::string& name,
                                       const std::vector<std::string>& args) {
  Pipe out, err;
  if (int cause = out.open(); cause != 0) return fw::fail(os_error_text(cause));
  if (int cause = err.open(); cause != 0) return fw::fail(os_error_text(cause));

  SpawnFileActions files;
  posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The duplicates at 1 and 2 do not carry the close-on-exec flag, so they survive into the
  // program while the pipe's original descriptors do not.
  posix_spawn_file_actions_adddup2(&files.actions, out.write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files.actions, err.write.get(), STDERR_FILENO);
  // The program's sockets, files and the web process's channels stay out of the child.
  posix_spawn_file_actions_addclosefrom_np(&files.actions, STDERR_FILENO + 1);

  // Worker threads may run with signals blocked and GTK ignores some: the tool starts with
  // an empty mask and default handling whatever this thread has.
  SpawnAttributes attributes;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setsigmask(&attributes.attributes, &none);
  posix_spawnattr_setsigdefault(&attributes.attributes, &all);

  const std::string path = program.string();
  // argv wants writable char pointers, so the name and arguments are copied; the copies must stay
  // alive and unchanged until posix_spawn returns.
  std::string own_name = name;
  std::vector<std::string> owned = args;
  std::vector<char*> argv;
  argv.reserve(owned.size() + 2);
  argv.push_back(own_name.data());
  for (auto& arg : owned) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int started = ::posix_spawn(&pid, path.c_str(), &files.actions, &attributes.attributes,
                                    argv.data(), environ);
  if (started != 0) return fw::fail(os_error_text(started));
  // While the parent still held a write end, the pipes would never report end of file and drain
  // would not return.
  out.write.reset();
  err.write.reset();

  ProcessOutcome outcome;
  const int read_failure = drain(out.read.get(), err.read.get(), outcome.out, outcome.err);
  // Closed before the wait: if drain gave up early, a child still writing gets SIGPIPE or an error
  // instead of blocking forever on a full pipe.
  out.read.reset();
  err.read.reset();
  // Only this child's own id is waited for: other children belong to GLib's child watches.
  for (;;) {
    if (::waitpid(pid, &outcome.wait_status, 0) == pid) break;
    if (errno != EINTR) return fw::fail("cannot wait for the process: " + os_error_text(errno));
  }
  // Reported only now, so that the child has been reaped even when its output was lost.
  if (read_failure != 0) {
    return fw::fail("cannot read the output of the process: " + os_error_text(read_failure));
  }
  return outcome;
}

// Takes the raw wait status, not an exit code: on Linux 256 reads as "exit status: 1" and 9 as
// "signal: 9 (SIGKILL)".
std::string exit_status_text(int wait_status) {
  if (WIFEXITED(wait_status)) return "exit status: " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) {
    const int number = WTERMSIG(wait_status);
    std::string text = "signal: " + std::to_string(number) + " (" + signal_name(number) + ")";
    if (WCOREDUMP(wait_status)) text += " (core dumped)";
    return text;
  }
  return "unrecognized wait status: " + std::to_string(wait_status);
}

std::string list_form(const std::vector<std::string>& items) {
  std::string text = "[";
  for (std::size_t n = 0; n < items.size(); ++n) {
    if (n > 0) text += ", ";
    text += '"';
    for (char c : items[n]) {
      const auto byte = static_cast<unsigned char>(c);
      switch (c) {
        case '"':
          text += "\\\"";
          break;
        case '\\':
          text += "\\\\";
          break;
        case '\n':
          text += "\\n";
          break;
        case '\r':
          text += "\\r";
          break;
        case '\t':
          text += "\\t";
          break;
        case '\0':
          text += "\\0";
          break;
        default:
          if (byte < 0x20 || byte == 0x7F) {
            char escaped[12];
            std::snprintf(escaped, sizeof escaped, "\\u{%x}", byte);
            text += escaped;
          } else {
            text += c;
          }
      }
    }
    text += '"';
  }
  text += "]";
  return text;
}

}  // namespace vantorel
