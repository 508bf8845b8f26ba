// Starting a program: the one place that calls posix_spawn, and the ways that need no main loop
// of their own (to the end on this thread, detached, and unwaited). Needs nothing beyond GLib, so
// the stand-in programs share it.
#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include "fw/process.h"
#include "fw/unique_fd.h"
#include "process_spawn.h"

extern char** environ;

namespace fw::process {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// A pipe holds at most a megabyte.
constexpr int kDrainChunks = 64;

struct FileActions {
  posix_spawn_file_actions_t actions{};
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

struct Attributes {
  posix_spawnattr_t attributes{};
  Attributes() { posix_spawnattr_init(&attributes); }
  ~Attributes() { posix_spawnattr_destroy(&attributes); }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
};

std::string signal_name(int number) {
  if (const char* abbreviation = ::sigabbrev_np(number)) {
    return std::string("SIG") + abbreviation;
  }
  if (number >= SIGRTMIN && number <= SIGRTMAX) {
    return "SIGRTMIN+" + std::to_string(number - SIGRTMIN);
  }
  return "unknown signal";
}

// What a pipe holds now, without waiting for more. A pipe's worth at most: a process left
// behind that keeps writing cannot hold the caller here.
void read_available(int fd, std::string& into) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::array<char, kReadChunk> buffer{};
  for (int chunk = 0; chunk < kDrainChunks;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    into.append(buffer.data(), static_cast<std::size_t>(got));
    ++chunk;
  }
}

// Reads both pipes until each reaches its end, whichever the child fills first, or until the
// child has ended (`ended` becomes readable; -1: only the ends of the pipes count): what it
// wrote is in the pipes then, and a process it left behind may hold them open for ever. Gives
// ETIMEDOUT once `limit` has passed.
int drain(int out_fd, int err_fd, int ended, std::string& out, std::string& err,
          std::optional<std::chrono::seconds> limit) {
  std::array<pollfd, 3> fds{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {ended, POLLIN, 0}}};
  std::array<std::string*, 2> into{&out, &err};
  std::array<char, kReadChunk> buffer{};
  const auto deadline = std::chrono::steady_clock::now() + limit.value_or(std::chrono::seconds{});
  int open = 2;
  while (open > 0) {
    int wait = -1;
    if (limit) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return ETIMEDOUT;
      wait = static_cast<int>(std::min<std::int64_t>(left.count(), 60'000));
    }
    const int ready = ::poll(fds.data(), fds.size(), wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (ready == 0) continue;
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      for (std::size_t i = 0; i < into.size(); ++i) {
        if (fds[i].fd >= 0) read_available(fds[i].fd, *into[i]);
      }
      return 0;
    }
    for (std::size_t i = 0; i < into.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
      if (got > 0) {
        into[i]->append(buffer.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        fds[i].fd = -1;  // end of stream (or a broken pipe, which ends it just the same)
        --open;
      }
    }
  }
  return 0;
}

// This program's environment with `overrides` ("NAME=value") in place of the same names.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
  std::vector<std::string> out;
  const auto name_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view current(*entry);
    const bool replaced = std::ranges::any_of(
        overrides, [&](const std::string& o) { return name_of(o) == name_of(current); });
    if (!replaced) out.emplace_back(current);
  }
  out.insert(out.end(), overrides.begin(), overrides.end());
  return out;
}

}  // namespace

int open_pipe(UniqueFd& read, UniqueFd& write) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
  read.reset(ends[0]);
  write.reset(ends[1]);
  return 0;
}

std::optional<int> ExitStatus::code() const {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  return std::nullopt;
}

std::optional<int> ExitStatus::signal() const {
  if (WIFSIGNALED(wait_status)) return WTERMSIG(wait_status);
  return std::nullopt;
}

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

std::string os_error_text(int number) {
  return std::string(std::strerror(number)) + " (os error " + std::to_string(number) + ")";
}

Result<pid_t> spawn(const Spec& spec, const Streams& streams, Group group) {
  FileActions files;
  auto* actions = &files.actions;
  if (streams.in >= 0) {
    posix_spawn_file_actions_adddup2(actions, streams.in, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  for (auto [fd, target] : {std::pair{streams.out, STDOUT_FILENO}, {streams.err, STDERR_FILENO}}) {
    if (fd >= 0) {
      posix_spawn_file_actions_adddup2(actions, fd, target);
    } else {
      posix_spawn_file_actions_addopen(actions, target, "/dev/null", O_WRONLY, 0);
    }
  }
  constexpr int kChannel = STDERR_FILENO + 1;
  if (spec.channel > STDERR_FILENO) {
    posix_spawn_file_actions_adddup2(actions, spec.channel, kChannel);
  } else if (spec.channel >= 0) {
    return fail("a channel to a child must be a descriptor above 2");
  }
  // Nothing else of this program (sockets, files, the web process's channels) reaches the child,
  // inheritable or not.
  posix_spawn_file_actions_addclosefrom_np(actions, spec.channel >= 0 ? kChannel + 1 : kChannel);
  if (spec.cwd) posix_spawn_file_actions_addchdir_np(actions, spec.cwd->c_str());

  // Worker threads may run with signals blocked and GTK ignores some: the program starts with
  // an empty mask and default handling whatever this thread has.
  Attributes attributes;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (group == Group::Own) flags |= POSIX_SPAWN_SETPGROUP;
  if (group == Group::Session) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes.attributes, flags);
  posix_spawnattr_setpgroup(&attributes.attributes, 0);
  posix_spawnattr_setsigmask(&attributes.attributes, &none);
  posix_spawnattr_setsigdefault(&attributes.attributes, &all);

  std::string program = spec.program.string();
  std::string name = spec.name.empty() ? program : spec.name;
  std::vector<std::string> args = spec.args;
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(name.data());
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::vector<std::string> variables;
  std::vector<char*> envp;
  if (!spec.environment.empty()) {
    variables = environment_with(spec.environment);
    envp.reserve(variables.size() + 1);
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
  }

  pid_t pid = -1;
  const int started = ::posix_spawn(&pid, program.c_str(), actions, &attributes.attributes,
                                    argv.data(), envp.empty() ? environ : envp.data());
  if (started != 0) return fail(os_error_text(started));
  return pid;
}

Result<Finished> run_here(const Spec& spec) {
  UniqueFd out_read, out_write, err_read, err_write;
  if (int cause = open_pipe(out_read, out_write); cause != 0) return fail(os_error_text(cause));
  if (int cause = open_pipe(err_read, err_write); cause != 0) return fail(os_error_text(cause));
  const pid_t pid = FW_TRY(spawn(spec, Streams{-1, out_write.get(), err_write.get()}, Group::Ours));
  out_write.reset();
  err_write.reset();
  const UniqueFd ended(open_process_descriptor(pid));
  if (spec.limits.memory) {
    if (const int refused = limit_memory(pid, *spec.limits.memory); refused != 0) {
      // A child that would run without its limit does not run at all.
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, nullptr, 0) != pid && errno == EINTR) {
      }
      return fail("cannot limit the memory of the process: " + os_error_text(refused));
    }
  }

  Finished finished;
  int read_failure = drain(out_read.get(), err_read.get(), ended.get(), finished.out, finished.err,
                           spec.limits.time);
  if (read_failure == ETIMEDOUT) {
    // Only the child itself: it shares this program's process group.
    ::kill(pid, SIGKILL);
    finished.status.stopped = Stop::TimeLimit;
    read_failure = 0;
  }
  out_read.reset();
  err_read.reset();
  // Only this child's own id is waited for: other children belong to GLib's child watches.
  for (;;) {
    if (::waitpid(pid, &finished.status.wait_status, 0) == pid) break;
    if (errno != EINTR) return fail("cannot wait for the process: " + os_error_text(errno));
  }
  if (read_failure != 0) {
    return fail("cannot read the output of the process: " + os_error_text(read_failure));
  }
  return finished;
}

// posix_spawn has no way to set a limit between the fork and the new program: it is set from
// outside once the child runs.
int limit_memory(pid_t pid, std::uint64_t bytes) {
  rlimit own{};
  if (::getrlimit(RLIMIT_DATA, &own) != 0) return errno;
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max =
      own.rlim_max == RLIM_INFINITY ? bytes : std::min<rlim_t>(bytes, own.rlim_max);
  if (::prlimit(pid, RLIMIT_DATA, &limit, nullptr) != 0) return errno;
  return 0;
}

// Through the system call itself: the C library's wrapper is newer than some systems we run
// on.
int open_process_descriptor(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

void reap_when_ended(pid_t pid) {
  g_child_watch_add(
      pid, [](GPid ended, gint, gpointer) { g_spawn_close_pid(ended); }, nullptr);
}

Result<pid_t> start_unwaited(const Spec& spec) {
  // A stream this program runs without becomes /dev/null for the child.
  const auto open = [](int fd) { return ::fcntl(fd, F_GETFD) >= 0 ? fd : -1; };
  return spawn(spec, Streams{-1, open(STDOUT_FILENO), open(STDERR_FILENO)}, Group::Ours);
}

Result<pid_t> start_detached(const Spec& spec) {
  const pid_t pid = FW_TRY(spawn(spec, Streams{}, Group::Session));
  reap_when_ended(pid);
  return pid;
}

}  // namespace fw::process
