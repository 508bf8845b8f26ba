// A child of the main loop: its output read without blocking as it arrives, its input written
// as the pipe takes it, its end observed through a child watch.
#include <fcntl.h>
#include <glib-unix.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "fw/gobject.h"
#include "fw/guard.h"
#include "fw/log.h"
#include "fw/process.h"
#include "fw/unique_fd.h"
#include "process_spawn.h"

namespace fw::process {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kDrainChunks = 64;

// Child-watch and descriptor sources call functions of their own type through GSourceFunc;
// going through void(*)() is the sanctioned way to say so.
template <class Function>
GSourceFunc source_func(Function* function) {
  return reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(function));
}

// Through the system call itself: the C library's wrapper is newer than some systems we run
// on.
int signal_process_descriptor(int pidfd, int signal_number) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal_number, nullptr, 0));
}

}  // namespace

const char* stop_name(Stop stop) {
  switch (stop) {
    case Stop::TimeLimit:
      return "time-limit";
    case Stop::Cancelled:
      return "cancelled";
    case Stop::None:
      break;
  }
  return nullptr;
}

Status ChildControl::kill() {
  if (ended_) return {};
  // Until its end has been seen the child is not reaped, so its id, which is also its group's,
  // belongs to no other process. The group takes what it started itself along, unless that left
  // the group; the child goes even if it left the group itself.
  int cause = 0;
  if (pidfd_) {
    if (signal_process_descriptor(pidfd_.get(), SIGKILL) != 0) {
      // Reaped without us (its child was dropped before its end): the id may be another's now.
      if (errno == ESRCH) return {};
      cause = errno;
    }
  } else if (::kill(pid_, SIGKILL) != 0) {
    cause = errno;
  }
  const bool group_reached = ::kill(-pid_, SIGKILL) == 0;
  if (cause == 0 && !group_reached) cause = errno;
  if (cause == 0 || group_reached || cause == ESRCH) return {};
  return fail("cannot end the process: " + os_error_text(cause));
}

void ChildControl::stop(Stop reason) {
  if (ended_) return;
  if (stopped_ == Stop::None) stopped_ = reason;
  if (auto killed = kill(); !killed) log::warn("fw::process", killed.error());
}

void ChildControl::mark_ended() {
  ended_ = true;
  pidfd_.reset();
}

struct Child::Pipe {
  UniqueFd fd;
  GSourcePtr source;
  void close() {
    source.reset();
    fd.reset();
  }
};

struct Child::Watch {
  GSourcePtr source;
  GSourcePtr time_limit;
};

Result<std::unique_ptr<Child>> Child::start(const Spec& spec, ChildHandlers handlers) {
  std::unique_ptr<Child> child(new Child());
  child->out_ = std::make_unique<Pipe>();
  child->err_ = std::make_unique<Pipe>();
  child->in_ = std::make_unique<Pipe>();
  UniqueFd out_write, err_write, in_read;
  int cause = open_pipe(child->out_->fd, out_write);
  if (cause == 0) cause = open_pipe(child->err_->fd, err_write);
  if (cause == 0 && spec.input == Input::Pipe) cause = open_pipe(in_read, child->in_->fd);
  if (cause != 0) return fail("cannot create the pipes of a process: " + os_error_text(cause));

  // Its own process group keeps terminal signals meant for us off the child and lets its tree
  // be ended as one.
  child->pid_ =
      FW_TRY(spawn(spec, Streams{in_read.get(), out_write.get(), err_write.get()}, Group::Own));
  child->handlers_ = std::move(handlers);
  child->watch_ = std::make_unique<Watch>();
  // Taken before anything can reap the child, so the descriptor is surely this process.
  child->control_ =
      std::make_shared<ChildControl>(child->pid_, UniqueFd(open_process_descriptor(child->pid_)));
  if (spec.limits.memory) {
    if (const int refused = limit_memory(child->pid_, *spec.limits.memory);
        refused != 0 && refused != ESRCH) {
      // A child that would run without its limit does not run at all; its watch reaps it.
      (void)child->control_->kill();
      child->out_->close();
      child->err_->close();
      reap_when_ended(child->pid_);
      child->control_->mark_ended();
      child->exited_ = true;
      return fail("cannot limit the memory of the process: " + os_error_text(refused));
    }
  }

  for (Pipe* pipe : {child->out_.get(), child->err_.get(), child->in_.get()}) {
    if (pipe->fd) ::fcntl(pipe->fd.get(), F_SETFL, ::fcntl(pipe->fd.get(), F_GETFL) | O_NONBLOCK);
  }
  child->watch_output(*child->out_, Stream::Stdout);
  child->watch_output(*child->err_, Stream::Stderr);

  child->watch_->source.reset(g_child_watch_source_new(child->pid_));
  g_source_set_callback(
      child->watch_->source.get(), source_func(+[](GPid, gint wait_status, gpointer self) {
        run_guarded("A child process's end",
                    [&] { static_cast<Child*>(self)->on_child_exit(wait_status); });
      }),
      child.get(), nullptr);
  g_source_attach(child->watch_->source.get(), g_main_context_default());

  if (spec.limits.time) {
    const auto seconds = static_cast<guint>(std::max<std::int64_t>(spec.limits.time->count(), 1));
    child->watch_->time_limit.reset(g_timeout_source_new_seconds(seconds));
    g_source_set_callback(
        child->watch_->time_limit.get(),
        +[](gpointer self) -> gboolean {
          auto* running = static_cast<Child*>(self);
          // GLib removes it on G_SOURCE_REMOVE; only our reference goes.
          GSource* fired = running->watch_->time_limit.release();
          run_guarded("A child process's time limit",
                      [running] { running->control_->stop(Stop::TimeLimit); });
          g_source_unref(fired);
          return G_SOURCE_REMOVE;
        },
        child.get(), nullptr);
    g_source_attach(child->watch_->time_limit.get(), g_main_context_default());
  }
  return child;
}

Child::~Child() {
  if (watch_ && watch_->source && !exited_) {
    // Dropped before its end: its watch stays to collect it then, with nothing of ours to call.
    g_source_set_callback(watch_->source.get(), source_func(+[](GPid, gint, gpointer) {}), nullptr,
                          nullptr);
    g_source_unref(watch_->source.release());
  }
  if (watch_) {
    watch_->source.reset();
    watch_->time_limit.reset();
  }
  if (out_) out_->close();
  if (err_) err_->close();
  fail_input("the process has ended");
  if (in_) in_->close();
}

void Child::watch_output(Pipe& pipe, Stream stream) {
  struct Target {
    Child* child;
    Pipe* pipe;
    Stream stream;
  };
  pipe.source.reset(g_unix_fd_source_new(pipe.fd.get(),
                                         static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR)));
  g_source_set_callback(
      pipe.source.get(), source_func(+[](gint, GIOCondition, gpointer data) -> gboolean {
        auto* target = static_cast<Target*>(data);
        auto outcome = ReadOutcome::End;
        run_guarded("A child process's output",
                    [&] { outcome = target->child->read_some(*target->pipe, target->stream); });
        if (outcome != ReadOutcome::End) return G_SOURCE_CONTINUE;
        // The end of the stream: the pipe closes; the child's end comes through its watch.
        target->pipe->close();
        return G_SOURCE_REMOVE;
      }),
      new Target{this, &pipe, stream}, [](gpointer data) { delete static_cast<Target*>(data); });
  g_source_attach(pipe.source.get(), g_main_context_default());
}

Child::ReadOutcome Child::read_some(Pipe& pipe, Stream stream) {
  char buffer[kReadChunk];
  for (;;) {
    const ssize_t got = ::read(pipe.fd.get(), buffer, sizeof buffer);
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

void Child::on_child_exit(int wait_status) {
  exited_ = true;
  // What the child wrote before it ended is in the pipes now: deliver all of it before the end.
  // Output of processes it left behind is not waited for, or a lingering grandchild holding
  // the pipe would keep the end from ever being reported. A pipe holds at most a megabyte, so
  // the bound only stops a grandchild that keeps writing from holding the loop here.
  for (auto [pipe, stream] :
       {std::pair{out_.get(), Stream::Stdout}, std::pair{err_.get(), Stream::Stderr}}) {
    if (!pipe->fd) continue;
    for (int chunk = 0; chunk < kDrainChunks && read_some(*pipe, stream) == ReadOutcome::Data;
         ++chunk) {
    }
    pipe->close();
  }
  fail_input("the process has ended");
  in_->close();
  watch_->source.reset();  // GLib would remove it after this callback anyway
  watch_->time_limit.reset();
  control_->mark_ended();

  auto on_exit = std::move(handlers_.on_exit);
  // May destroy this child: nothing may follow.
  if (on_exit) on_exit(ExitStatus{wait_status, control_->stopped()});
}

Status Child::kill() {
  if (exited_) return {};
  return control_->kill();
}

void Child::write_input(std::string bytes, std::function<void(Status)> done) {
  if (!in_->fd) {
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
      const ssize_t wrote = write_to_pipe(in_->fd.get(), front.bytes.data() + front.written,
                                          front.bytes.size() - front.written);
      if (wrote >= 0) {
        front.written += static_cast<std::size_t>(wrote);
        continue;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // The pipe is full: go on once the child has read some of it.
        if (!in_->source) {
          in_->source.reset(g_unix_fd_source_new(in_->fd.get(), G_IO_OUT));
          g_source_set_callback(
              in_->source.get(), source_func(+[](gint, GIOCondition, gpointer self) -> gboolean {
                auto* child = static_cast<Child*>(self);
                // GLib removes it on G_SOURCE_REMOVE; only our reference goes.
                GSource* running = child->in_->source.release();
                run_guarded("A child process's input", [child] { child->flush_input(); });
                g_source_unref(running);
                return G_SOURCE_REMOVE;
              }),
              this, nullptr);
          g_source_attach(in_->source.get(), g_main_context_default());
        }
        return;
      }
      fail_input(errno == EPIPE ? std::string("the process no longer reads its input")
                                : "cannot write to the process: " + os_error_text(errno));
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

}  // namespace fw::process
