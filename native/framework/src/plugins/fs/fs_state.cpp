// The plugin's shared state: resource ids per window and the worker hand-off.
#include "fs_internal.h"

namespace fw::fs_detail {

// `variables` is computed from `host`, because `h` is already moved from by then; this needs
// `host` to be declared before `variables`.
State::State(FsHost h) : host(std::move(h)), variables(scope_variables(host.directories)) {}

// The variables are computed again with the host, as call_scope builds each PathScope from them.
void State::attach(FsHost h) {
  host = std::move(h);
  variables = scope_variables(host.directories);
}

// Files and watches draw on one counter, so their ids never clash. `add` increments it directly
// because it already holds the mutex.
std::uint64_t State::new_id() {
  std::lock_guard lock(mutex);
  return next_id++;
}

// Made on first use. Slow work keeps the returned pointer, so it can still see `alive` turn false
// after drop_window erased the entry; a later call with the same label gets a fresh owner.
std::shared_ptr<Owner> State::owner(const std::string& label) {
  std::lock_guard lock(mutex);
  auto& slot = owners[label];
  if (!slot) slot = std::make_shared<Owner>();
  return slot;
}

// `alive` is tested under the lock that drop_window clears it under, so a file is either stored in
// time to be closed with the window or refused.
std::optional<std::uint64_t> State::add(const std::shared_ptr<Owner>& to, FileResource file) {
  std::lock_guard lock(mutex);
  // The window went while the file was being opened: the file closes with `file`.
  if (!to->alive) return std::nullopt;
  const auto id = next_id++;
  to->files.emplace(id, std::move(file));
  return id;
}

// The caller gets a copy, usable after the lock is gone even if `remove` runs meanwhile. An id
// held by another window finds nothing.
std::optional<FileResource> State::find(const std::string& label, std::uint64_t rid) {
  std::lock_guard lock(mutex);
  const auto owner = owners.find(label);
  if (owner == owners.end()) return std::nullopt;
  const auto file = owner->second->files.find(rid);
  if (file == owner->second->files.end()) return std::nullopt;
  return file->second;
}

bool State::remove(const std::string& label, std::uint64_t rid) {
  // Declared outside the locked block, so that the file is destroyed after the mutex is released.
  FileResource closing;
  {
    std::lock_guard lock(mutex);
    const auto owner = owners.find(label);
    if (owner == owners.end()) return false;
    auto file = owner->second->files.find(rid);
    if (file == owner->second->files.end()) return false;
    closing = std::move(file->second);
    owner->second->files.erase(file);
  }
  // The descriptor closes here, or when a worker still using it lets go.
  return true;
}

void State::drop_window(const std::string& label) {
  std::map<std::uint64_t, FileResource> closing;
  {
    std::lock_guard lock(mutex);
    if (auto owner = owners.find(label); owner != owners.end()) {
      owner->second->alive = false;
      closing = std::move(owner->second->files);
      owners.erase(owner);
    }
  }
  // Watches are kept outside the mutex: the watch commands touch them on the main thread, so this
  // has to run there too.
  drop_watches(*this, label);
}

void on_worker(const std::shared_ptr<State>& state, Call&& call, Body body) {
  auto task = [state, call = std::move(call), body = std::move(body)]() mutable {
    auto reply = guarded("Command " + call.command(), [&] { return body(*state, call); });
    if (!reply) {
      call.reject(std::move(reply.error()));
    } else if (auto* bytes = std::get_if<CallBytes>(&*reply)) {
      call.resolve_bytes(std::move(*bytes));
    } else {
      call.resolve(std::move(std::get<json>(*reply)));
    }
  };
  // With no `post` the body runs right here, and the call is settled before on_worker returns.
  if (state->host.post) {
    state->host.post(std::move(task));
  } else {
    task();
  }
}

}  // namespace fw::fs_detail

namespace fw::fs_detail {

void add_worker_command(Commands& commands, const std::shared_ptr<State>& state, const char* name,
                        std::function<Result<Reply>(State&, const Call&)> body) {
  // The handler serves many calls, so `body` is copied into each task. The empty status only says
  // the work was handed over; the outcome reaches the page through the call.
  commands.add_later(name, [state, body = std::move(body)](Call& call) -> Status {
    on_worker(state, std::move(call), body);
    return {};
  });
}

}  // namespace fw::fs_detail
