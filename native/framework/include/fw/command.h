#pragma once
// The one way to declare a page command: a row of a table with the command's name, the thread
// its body runs on and the body. A plugin fills its table when it is made; the program's own
// commands are rows registered from the files that hold their bodies (fw/program_commands.h).
//
// A body either answers when it returns (its Result settles the call in one step), or takes the
// call and answers it later itself (a dialog, a child process, a transfer); a failure it returns
// before taking the call rejects the call at once. Every body runs guarded (fw/guard.h): a throw
// rejects its call with "Command <key> failed: <cause>" and the program goes on.
#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "fw/args.h"
#include "fw/call.h"
#include "fw/guard.h"
#include "fw/result.h"
#include "fw/worker_pool.h"

namespace fw {

enum class Thread {
  Main,    // with the windows: bodies that touch GTK, or answer at once from memory
  Worker,  // on the worker pool: bodies that wait on the disk, the network or the system
};

template <class... Host>
class CommandTable {
 public:
  using Body = std::function<Result<nlohmann::json>(Host..., const Call&)>;
  using LaterBody = std::function<Status(Host..., Call&)>;
  struct Row {
    std::string name;
    Thread thread;
    std::variant<Body, LaterBody> body;
  };

  CommandTable& add(std::string name, Thread thread, Body body) {
    rows_.push_back(Row{std::move(name), thread, std::move(body)});
    return *this;
  }
  // A body that answers later; it runs on the main thread.
  CommandTable& add_later(std::string name, LaterBody body) {
    rows_.push_back(Row{std::move(name), Thread::Main, std::move(body)});
    return *this;
  }
  // A command of the catalogue this desktop cannot carry out: it answers
  // "not supported on this platform: <key>".
  CommandTable& add_unsupported(std::string name) {
    return add(std::move(name), Thread::Main,
               [](Host..., const Call& call) -> Result<nlohmann::json> {
                 return fail("not supported on this platform: " + call.command());
               });
  }

  const Row* find(std::string_view name) const {
    const auto found = std::ranges::find(rows_, name, &Row::name);
    return found == rows_.end() ? nullptr : &*found;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& row : rows_) all.push_back(row.name);
    return all;
  }
  const std::vector<Row>& rows() const { return rows_; }

 private:
  std::vector<Row> rows_;
};

// A plugin's table: its bodies hold what they need of the plugin.
using Commands = CommandTable<>;

// Runs `row` for `call` on the row's thread and settles the call from what the body answers.
// The row must outlive the worker pool's tasks (plugins and the program's table do). Call it on
// the main thread.
template <class... Host>
void run_command(const typename CommandTable<Host...>::Row& row, Call&& call, WorkerPool& workers,
                 Host&... host) {
  using Table = CommandTable<Host...>;
  if (const auto* later = std::get_if<typename Table::LaterBody>(&row.body)) {
    auto started =
        guarded("Command " + call.command(), [&]() -> Status { return (*later)(host..., call); });
    if (!started && !call.answered()) call.reject(std::move(started.error()));
    return;
  }
  const auto* body = &std::get<typename Table::Body>(row.body);
  auto answer = [body, hosts = std::tuple<Host&...>(host...)](Call& owned) {
    owned.settle(guarded("Command " + owned.command(), [&]() -> Result<nlohmann::json> {
      return std::apply([&](Host&... held) { return (*body)(held..., owned); }, hosts);
    }));
  };
  if (row.thread == Thread::Main) {
    answer(call);
    return;
  }
  workers.post([answer, owned = std::move(call)]() mutable { answer(owned); });
}

}  // namespace fw
