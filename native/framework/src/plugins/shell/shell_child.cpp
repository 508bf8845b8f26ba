#include "shell_child.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace fw::shell {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kDrainChunks = 64;

std::string os_error(int number) {
  return std::string(std::strerror(number)) + " (os error " + std::to_string(number) + ")";
}

// Closes what it holds unless released: the pipe ends of a start that fails half way.
struct FdSet {
  std::vector<int> fds;
  ~FdSet() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
};

struct SpawnFileActions {
  posix_spawn_file_actions_t actions{};
  SpawnFileActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions); }
};

struct SpawnAttributes {
  posix_spawnattr_t attributes{};
  SpawnAttributes() { posix_spawnattr_init(&attributes); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

// A write to a pipe whose reader has gone raises SIGPIPE, which would end the whole program:
// hold the signal back on this thread for the write and swallow the one it caused.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipe_only, old_mask;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_only, &old_mask);
  const ssize_t written = ::write(fd, data, size);
  const int saved = errno;
  if (written < 0 && saved == EPIPE) {
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_only, nullptr, &no_wait) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  errno = saved;
  return written;
}

// Child-watch and descriptor sources call functions of their own type through GSourceFunc;
// going through void(*)() is the sanctioned way to say so.
template <class Function>
GSourceFunc source_func(Function* function) {
  return reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(function));
}

// Process descriptors through the system calls themselves: the C library's wrappers are
// newer than some systems we run on.
int open_process_descriptor(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
int signal_process_descriptor(int pidfd, int signal_number) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal_number, nullptr, 0));
}

void destroy_source(GSource*& source) {
  if (source == nullptr) return;
  g_source_destroy(source);
  g_source_unref(source);
  source = nullptr;
}

}  // namespace

Result<std::unique_ptr<Child>> Child::start(const ChildSpec& spec, ChildHandlers handlers) {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  FdSet guard;
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0 ||
      (spec.stdin_pipe && ::pipe2(in, O_CLOEXEC) != 0)) {
    const int cause = errno;
    guard.fds = {in[0], in[1], out[0], out[1], err[0], err[1]};
    return fail("cannot create the pipes of a process: " + os_error(cause));
  }
  guard.fds = {in[0], in[1], out[0], out[1], err[0], err[1]};

  SpawnFileActions files;
  if (spec.stdin_pipe) {
    posix_spawn_file_actions_adddup2(&files.actions, in[0], STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&files.actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files.actions, err[1], STDERR_FILENO);
  // Nothing else of this program (sockets, files, the web process's channels) reaches the child.
  posix_spawn_file_actions_addclosefrom_np(&files.actions, STDERR_FILENO + 1);
  if (spec.cwd) posix_spawn_file_actions_addchdir_np(&files.actions, spec.cwd->c_str());

  SpawnAttributes attributes;
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // Its own process group keeps terminal signals meant for us off the child and lets its tree
  // be ended as one; default signal handling and an empty mask, whatever this program set.
  posix_spawnattr_setflags(&attributes.attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&attributes.attributes, 0);
  posix_spawnattr_setsigmask(&attributes.attributes, &none);
  posix_spawnattr_setsigdefault(&attributes.attributes, &all);

  std::vector<char*> argv;
  std::string program = spec.program.string();
  argv.push_back(program.data());
  std::vector<std::string> args = spec.args;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int started = ::posix_spawn(&pid, program.c_str(), &files.actions, &attributes.attributes,
                                    argv.data(), environ);
  if (started != 0) return fail(os_error(started));

  std::unique_ptr<Child> child(new Child());
  child->pid_ = pid;
  child->handlers_ = std::move(handlers);
  // Taken before anything can reap the child, so the descriptor is surely this process.
  child->pidfd_ = open_process_descriptor(pid);
  child->out_.fd = out[0];
  child->err_.fd = err[0];
  child->in_.fd = in[1];
  ::close(out[1]);
  ::close(err[1]);
  if (in[0] >= 0) ::close(in[0]);
  guard.fds.clear();

  for (int fd : {child->out_.fd, child->err_.fd, child->in_.fd}) {
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  child->watch_output(child->out_, Stream::Stdout);
  child->watch_output(child->err_, Stream::Stderr);

  child->child_watch_ = g_child_watch_source_new(pid);
  g_source_set_callback(child->child_watch_,
                        source_func(+[](GPid, gint wait_status, gpointer self) {
                          static_cast<Child*>(self)->on_child_exit(wait_status);
                        }),
                        child.get(), nullptr);
  g_source_attach(child->child_watch_, g_main_context_default());
  return child;
}

Child::~Child() {
  destroy_source(child_watch_);
  close_pipe(out_);
  close_pipe(err_);
  fail_input("the process has ended");
  close_pipe(in_);
  if (pidfd_ >= 0) ::close(pidfd_);
}

void Child::watch_output(Pipe& pipe, Stream stream) {
  struct Target {
    Child* child;
    Pipe* pipe;
    Stream stream;
  };
  pipe.source =
      g_unix_fd_source_new(pipe.fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
  g_source_set_callback(
      pipe.source, source_func(+[](gint, GIOCondition, gpointer data) -> gboolean {
        auto* target = static_cast<Target*>(data);
        if (target->child->read_some(*target->pipe, target->stream) != ReadOutcome::End) {
          return G_SOURCE_CONTINUE;
        }
        // The end of the stream: the pipe closes; the child's end comes through its watch.
        target->child->close_pipe(*target->pipe);
        return G_SOURCE_REMOVE;
      }),
      new Target{this, &pipe, stream}, [](gpointer data) { delete static_cast<Target*>(data); });
  g_source_attach(pipe.source, g_main_context_default());
}

Child::ReadOutcome Child::read_some(Pipe& pipe, Stream stream) {
  char buffer[kReadChunk];
  for (;;) {
    const ssize_t got = ::read(pipe.fd, buffer, sizeof buffer);
    if (got > 0) {
      if (handlers_.on_output) {
        handlers_.on_output(stream, std::string_view(buffer, static_cast<std::size_t>(got)));
      }
      return ReadOutcome::Data;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadOutcome::Again;
    return ReadOutcome::End;  // end of file or a read error
  }
}

void Child::close_pipe(Pipe& pipe) {
  if (pipe.source != nullptr) {
    GSource* source = pipe.source;
    pipe.source = nullptr;
    g_source_destroy(source);
    g_source_unref(source);
  }
  if (pipe.fd >= 0) {
    ::close(pipe.fd);
    pipe.fd = -1;
  }
}

void Child::on_child_exit(int wait_status) {
  exited_ = true;
  // What the child wrote before it ended is in the pipes now: deliver all of it before the end.
  // Output of processes it left behind is not waited for, or a lingering grandchild holding
  // the pipe would keep the end from ever being reported. A pipe holds at most a megabyte, so
  // the bound only stops a grandchild that keeps writing from holding the loop here.
  for (auto [pipe, stream] : {std::pair{&out_, Stream::Stdout}, std::pair{&err_, Stream::Stderr}}) {
    if (pipe->fd < 0) continue;
    for (int chunk = 0; chunk < kDrainChunks && read_some(*pipe, stream) == ReadOutcome::Data;
         ++chunk) {
    }
    close_pipe(*pipe);
  }
  fail_input("the process has ended");
  close_pipe(in_);
  if (child_watch_ != nullptr) {
    g_source_unref(child_watch_);  // GLib removes the watch itself after this callback
    child_watch_ = nullptr;
  }

  ExitStatus status;
  if (WIFEXITED(wait_status)) status.code = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) status.signal = WTERMSIG(wait_status);
  auto on_exit = std::move(handlers_.on_exit);
  if (on_exit) on_exit(status);  // may destroy this child: nothing may follow
}

Status Child::kill() {
  if (exited_) return {};
  if (pidfd_ >= 0) {
    if (signal_process_descriptor(pidfd_, SIGKILL) == 0 || errno == ESRCH) return {};
    return fail("cannot end the process: " + os_error(errno));
  }
  // No descriptor (kernels before 5.3): the id is used while the child is not known to have
  // ended. GLib reaps it just before its watch reports, so a reused id could be hit only in
  // that short moment.
  if (::kill(pid_, SIGKILL) == 0 || errno == ESRCH) return {};
  return fail("cannot end the process: " + os_error(errno));
}

void Child::write_input(std::string bytes, std::function<void(Status)> done) {
  if (in_.fd < 0) {
    if (done) done(fail("the process does not read its input"));
    return;
  }
  pending_.push_back(PendingWrite{std::move(bytes), 0, std::move(done)});
  flush_input();
}

void Child::flush_input() {
  while (!pending_.empty()) {
    auto& front = pending_.front();
    while (front.written < front.bytes.size()) {
      const ssize_t wrote = write_without_sigpipe(in_.fd, front.bytes.data() + front.written,
                                                  front.bytes.size() - front.written);
      if (wrote >= 0) {
        front.written += static_cast<std::size_t>(wrote);
        continue;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // The pipe is full: go on once the child has read some of it.
        if (in_.source == nullptr) {
          in_.source = g_unix_fd_source_new(in_.fd, G_IO_OUT);
          g_source_set_callback(in_.source,
                                source_func(+[](gint, GIOCondition, gpointer self) -> gboolean {
                                  auto* child = static_cast<Child*>(self);
                                  GSource* source = child->in_.source;
                                  child->in_.source = nullptr;
                                  child->flush_input();
                                  g_source_unref(source);
                                  return G_SOURCE_REMOVE;
                                }),
                                this, nullptr);
          g_source_attach(in_.source, g_main_context_default());
        }
        return;
      }
      fail_input(errno == EPIPE ? std::string("the process no longer reads its input")
                                : "cannot write to the process: " + os_error(errno));
      return;
    }
    auto done = std::move(front.done);
    pending_.pop_front();
    if (done) done({});
  }
}

void Child::fail_input(const std::string& cause) {
  auto failed = std::move(pending_);
  pending_.clear();
  for (auto& write : failed) {
    if (write.done) write.done(fail(cause));
  }
}

std::vector<std::string> PieceSplitter::push(std::string_view bytes) {
  held_.append(bytes);
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    auto end = held_.find('\n', start);
    if (end == std::string::npos) end = held_.find('\r', start);
    if (end == std::string::npos) break;
    pieces.push_back(held_.substr(start, end + 1 - start));
    start = end + 1;
  }
  held_.erase(0, start);
  return pieces;
}

std::string PieceSplitter::finish() {
  return std::exchange(held_, std::string());
}

}  // namespace fw::shell
