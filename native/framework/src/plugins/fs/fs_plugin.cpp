// The file-system plugin's entry: set-up, command routing and the tie between a window and
// the files and watches it opened.
#include "fw/plugins/fs_plugin.h"

#include "fs_internal.h"
#include "fw/app.h"

namespace fw {
namespace {

using fs_detail::State;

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

FsPlugin::FsPlugin() : FsPlugin(FsHost{}) {}

FsPlugin::FsPlugin(FsHost host) : state_(std::make_shared<State>(std::move(host))) {
  fs_detail::add_path_commands(commands_, state_);
  fs_detail::add_handle_commands(commands_, state_);
  fs_detail::add_watch_commands(commands_, state_);
}

FsPlugin::~FsPlugin() {
  // Monitors belong to the main thread; a worker still holding the state must not end them.
  auto ending = std::move(state_->watches);
  state_->watches.clear();
}

Status FsPlugin::setup(App& app) {
  FsHost host;
  host.directories = base_directories(app.folders());
  host.post = [&app](std::move_only_function<void()> task) { app.workers().post(std::move(task)); };
  host.emit = [&app](std::string name, nlohmann::json payload) {
    app.events().emit(std::move(name), std::move(payload));
  };
  host.grants = &app.grants();
  state_->attach(std::move(host));
  // Files and watches end with the window that made them.
  state_->tie = [&app, weak = std::weak_ptr<State>(state_)](const std::string& label) {
    if (auto state = weak.lock()) tie_to_window(app, state, label);
  };
  return {};
}

void FsPlugin::window_closed(const std::string& label) {
  state_->drop_window(label);
}

bool FsPlugin::close(const std::string& label, std::uint64_t rid) {
  return state_->remove(label, rid) || fs_detail::drop_watch(*state_, label, rid);
}

}  // namespace fw
