// Watching files and folders for pages: GFileMonitor per folder, events on the bus.
#include <sys/stat.h>

#include <system_error>
#include <vector>

#include "fs_internal.h"
#include "fw/gobject.h"
#include "fw/log.h"
#include "fw/main_thread.h"

namespace fw::fs_detail {

namespace stdfs = std::filesystem;

namespace {

constexpr const char* kTarget = "fw::fs";

// Every folder below `root` that the scope reaches, `root` first. Links are not followed and
// folders outside the scope (hidden ones among them) are not entered, so their changes never
// reach the page.
std::vector<stdfs::path> folders_below(const stdfs::path& root, const PathScope& scope) {
  std::vector<stdfs::path> out{root};
  std::error_code error;
  stdfs::recursive_directory_iterator it(root, stdfs::directory_options::skip_permission_denied,
                                         error);
  for (; !error && it != stdfs::recursive_directory_iterator(); it.increment(error)) {
    std::error_code kind;
    if (it->is_symlink(kind) || !it->is_directory(kind)) continue;
    if (!matches(scope, it->path().native())) {
      it.disable_recursion_pending();
      continue;
    }
    out.push_back(it->path());
  }
  return out;
}

const char* event_type(GFileMonitorEvent event) {
  switch (event) {
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
      return "create";
    case G_FILE_MONITOR_EVENT_CHANGED:
      return "modify";
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
      return "remove";
    case G_FILE_MONITOR_EVENT_RENAMED:
      return "rename";
    case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED:
      return "attributes";
    default:
      return "other";
  }
}

std::string path_of(GFile* file) {
  if (!file) return {};
  GCharPtr path(g_file_get_path(file));
  return path ? std::string(path.get()) : std::string();
}

bool is_real_folder(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

class Watch {
 public:
  Watch(State& state, std::string label, std::uint64_t id, PathScope scope, bool recursive)
      : state_(state),
        label_(std::move(label)),
        id_(id),
        scope_(std::move(scope)),
        recursive_(recursive) {}
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  ~Watch() {
    for (auto& [path, monitor] : monitors_) stop(monitor.get());
  }

  Status monitor(const stdfs::path& path) {
    auto file = adopt(g_file_new_for_path(path.c_str()));
    GError* raw = nullptr;
    auto made = adopt(g_file_monitor(file.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, &raw));
    GErrorPtr error(raw);
    if (!made) return fail(error ? error->message : "cannot watch");
    g_signal_connect(made.get(), "changed", G_CALLBACK(&Watch::changed), this);
    // A folder made again at the same place replaces the monitor of the one that went.
    if (auto old = monitors_.find(path.native()); old != monitors_.end()) stop(old->second.get());
    monitors_[path.native()] = std::move(made);
    return {};
  }

 private:
  void stop(GFileMonitor* monitor) {
    g_signal_handlers_disconnect_by_data(monitor, this);
    g_file_monitor_cancel(monitor);
  }

  static void changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                      gpointer self) {
    if (event == G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT) return;
    static_cast<Watch*>(self)->report(event, path_of(file), path_of(other));
  }

  void report(GFileMonitorEvent event, const std::string& path, const std::string& other) {
    const bool path_seen = !path.empty() && matches(scope_, path);
    const bool other_seen = !other.empty() && matches(scope_, other);
    std::string type = event_type(event);
    std::vector<std::string> paths;
    if (event == G_FILE_MONITOR_EVENT_RENAMED) {
      // A name that leaves or enters the scope (a hidden temporary file saved under its real
      // name, say) is a removal or a creation as far as the page can see.
      if (path_seen && other_seen) {
        paths = {path, other};
      } else if (other_seen) {
        type = "create";
        paths = {other};
      } else if (path_seen) {
        type = "remove";
        paths = {path};
      }
    } else if (path_seen) {
      paths = {path};
    }
    if (paths.empty()) return;
    // A folder that appears (made, moved in or renamed) gets monitors of its own.
    if (recursive_ && (type == "create" || type == "rename")) follow(paths.back());
    state_.host.emit(fs_watch_event(id_), json{{"type", type}, {"paths", paths}});
  }

  // Adds the monitors of a folder that appeared inside a recursive watch.
  void follow(const std::string& folder) {
    auto state = state_.weak_from_this();
    if (!state_.host.post) return;
    state_.host.post([state, label = label_, id = id_, scope = scope_, folder] {
      if (!is_real_folder(folder)) return;
      auto folders = folders_below(folder, scope);
      run_on_main([state, label, id, folders = std::move(folders)] {
        auto alive = state.lock();
        if (!alive) return;
        auto window = alive->watches.find(label);
        if (window == alive->watches.end()) return;
        auto watch = window->second.find(id);
        if (watch == window->second.end()) return;
        for (const auto& path : folders) {
          // Not the refusal's text: it names the user's folder, and the log travels with bug
          // reports.
          if (!watch->second->monitor(path)) {
            log::warn(kTarget, "cannot watch a new folder below a watched one");
          }
        }
      });
    });
  }

  State& state_;
  std::string label_;
  std::uint64_t id_;
  PathScope scope_;
  bool recursive_;
  std::map<std::string, GObjectPtr<GFileMonitor>> monitors_;
};

void drop_watches(State& state, const std::string& label) {
  auto found = state.watches.find(label);
  if (found == state.watches.end()) return;
  auto closing = std::move(found->second);
  state.watches.erase(found);
}

bool drop_watch(State& state, const std::string& label, std::uint64_t rid) {
  auto found = state.watches.find(label);
  if (found == state.watches.end()) return false;
  auto watch = found->second.find(rid);
  if (watch == found->second.end()) return false;
  auto closing = std::move(watch->second);
  found->second.erase(watch);
  return true;
}

namespace {

struct Plan {
  PathScope scope;
  bool recursive = false;
  std::vector<std::pair<std::string, std::vector<stdfs::path>>> roots;  // shown, folders
};

// What to watch, checked against the scope: on a worker, as it reads the disk.
Result<Plan> plan_watch(State& state, const Call& call) {
  const Args args(call);
  Plan out;
  out.scope = call_scope(state, call, PathAccess::Read);
  out.recursive = FW_TRY(FW_TRY(args.object("options")).get_or<bool>("recursive", false));
  const auto given = FW_TRY(args.get<std::vector<std::string>>("paths"));
  if (given.empty()) return fail(args.invalid("paths", "an empty list"));
  for (const auto& item : given) {
    auto shown = FW_TRY(place(args, item, "baseDir", state.host.directories));
    auto real = FW_TRY(allowed(out.scope, shown));
    struct stat info {};
    if (::stat(real.c_str(), &info) != 0) return fail(os_error("watch", shown));
    out.roots.emplace_back(shown, out.recursive && S_ISDIR(info.st_mode)
                                      ? folders_below(real, out.scope)
                                      : std::vector<stdfs::path>{real});
  }
  return out;
}

// Monitors deliver their signals on the thread that made them: the main thread.
Result<json> start_watch(State& state, const std::shared_ptr<Owner>& owner, const Call& call,
                         Plan plan) {
  {
    std::lock_guard lock(state.mutex);
    if (!owner->alive) return fail("the window that asked for the watch is gone");
  }
  const auto id = state.new_id();
  auto watch = std::make_shared<Watch>(state, call.window_label(), id, std::move(plan.scope),
                                       plan.recursive);
  for (const auto& [shown, folders] : plan.roots) {
    for (const auto& folder : folders) {
      if (auto made = watch->monitor(folder); !made) {
        return fail("failed to watch " + shown + ": " + made.error());
      }
    }
  }
  state.watches[call.window_label()][id] = std::move(watch);
  return id;
}

}  // namespace

void add_watch_commands(Commands& commands, const std::shared_ptr<State>& state) {
  commands.add("unwatch", Thread::Main, [state](const Call& call) -> Result<json> {
    const auto rid = FW_TRY(Args(call).get<ResourceId>("rid")).value;
    if (!drop_watch(*state, call.window_label(), rid)) {
      return fail("invalid resource id " + std::to_string(rid));
    }
    return nullptr;
  });
  commands.add_later("watch", [state](Call& call) -> Status {
    if (state->tie) state->tie(call.window_label());
    auto owner = state->owner(call.window_label());
    auto work = [state, owner, call = std::move(call)]() mutable {
      auto plan = guarded("Command " + call.command(), [&] { return plan_watch(*state, call); });
      if (!plan) return call.reject(std::move(plan.error()));
      run_on_main([state, owner, call = std::move(call), plan = std::move(*plan)]() mutable {
        call.settle(guarded("Command " + call.command(),
                            [&] { return start_watch(*state, owner, call, std::move(plan)); }));
      });
    };
    if (state->host.post) {
      state->host.post(std::move(work));
    } else {
      work();
    }
    return {};
  });
}

}  // namespace fw::fs_detail
