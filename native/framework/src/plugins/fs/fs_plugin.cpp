// The file-system plugin's entry: set-up, command routing and the tie between a window and
// the files and watches it opened.
#include "fw/plugins/fs_plugin.h"

#include <set>

#include "fs_internal.h"
#include "fw/app.h"

namespace fw {
namespace {

using fs_detail::State;

// Commands whose result is a resource that must end with its window.
const std::set<std::string_view> kMakesResources{"open", "create", "read_text_file_lines", "watch"};

struct Tie {
  std::weak_ptr<State> state;
  std::string label;
  GtkWindow* window;
};

void window_destroyed(GtkWidget*, gpointer data) {
  auto* tie = static_cast<Tie*>(data);
  auto state = tie->state.lock();
  if (!state) return;
  auto tied = state->tied_windows.find(tie->label);
  // A newer window of the same label took over: its resources are not this window's.
  if (tied == state->tied_windows.end() || tied->second != tie->window) return;
  state->tied_windows.erase(tied);
  state->drop_window(tie->label);
}

void tie_to_window(App& app, const std::shared_ptr<State>& state, const std::string& label) {
  auto* window = app.window(label);
  if (!window) return;
  auto* gtk_window = window->gtk_window();
  auto& tied = state->tied_windows[label];
  if (tied == gtk_window) return;
  tied = gtk_window;
  g_signal_connect_data(
      gtk_window, "destroy", G_CALLBACK(window_destroyed), new Tie{state, label, gtk_window},
      +[](gpointer data, GClosure*) { delete static_cast<Tie*>(data); }, GConnectFlags{});
}

}  // namespace

std::string fs_watch_event(std::uint64_t id) {
  return "fs://watch/" + std::to_string(id);
}

FsPlugin::FsPlugin() = default;
FsPlugin::FsPlugin(FsHost host) : state_(std::make_shared<State>(std::move(host))) {}
FsPlugin::~FsPlugin() {
  // Monitors belong to the main thread; a worker still holding the state must not end them.
  if (!state_) return;
  auto ending = std::move(state_->watches);
  state_->watches.clear();
}

Status FsPlugin::setup(App& app) {
  if (state_) return {};
  FsHost host;
  host.directories = base_directories(app.folders());
  host.post = [&app](std::move_only_function<void()> task) { app.workers().post(std::move(task)); };
  host.emit = [&app](std::string name, nlohmann::json payload) {
    app.events().emit(std::move(name), std::move(payload));
  };
  state_ = std::make_shared<State>(std::move(host));
  return {};
}

bool FsPlugin::handle(App& app, std::string_view command, Call& call) {
  if (state_ && kMakesResources.contains(command)) {
    tie_to_window(app, state_, call.window_label());
  }
  return run(command, call);
}

bool FsPlugin::run(std::string_view command, Call& call) {
  if (!state_) {
    call.reject("the file-system plugin is not set up");
    return true;
  }
  return fs_detail::run_path_command(state_, command, call) ||
         fs_detail::run_handle_command(state_, command, call) ||
         fs_detail::run_watch_command(state_, command, call);
}

void FsPlugin::window_closed(const std::string& label) {
  if (state_) state_->drop_window(label);
}

bool FsPlugin::close(const std::string& label, std::uint64_t rid) {
  if (!state_) return false;
  return state_->remove(label, rid) || fs_detail::drop_watch(*state_, label, rid);
}

}  // namespace fw
