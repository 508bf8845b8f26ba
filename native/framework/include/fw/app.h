#pragma once
// The application: main loop, windows, plugins, event bus, worker pool and page schemes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fw/call.h"
#include "fw/context.h"
#include "fw/event_bus.h"
#include "fw/events.h"
#include "fw/folders.h"
#include "fw/plugin.h"
#include "fw/result.h"
#include "fw/window.h"
#include "fw/worker_pool.h"

namespace fw {

class App;

// Takes a page call whose name is no plugin command; returns false (leaving the call untouched)
// when it does not know the name.
using InvokeHandler = std::function<bool(App&, Call&&)>;
using MenuHook = std::function<Status(App&)>;
using SetupHook = std::function<Status(App&)>;
using WindowEventHook = std::function<void(App&, Window&, const WindowEvent&)>;
using RunEventHandler = std::function<void(App&, const RunEvent&)>;
// Takes the addresses a launch asked the program to open and answers those it accepts.
using OpenHandler =
    std::function<std::vector<std::string>(App&, const std::vector<std::string>& uris)>;

class Builder {
 public:
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& invoke_handler(InvokeHandler handler);
  Builder& menu(MenuHook hook);
  Builder& setup(SetupHook hook);
  Builder& on_window_event(WindowEventHook hook);

  // Builds the application: calls the menu hook, then sets up every plugin in order.
  Result<std::unique_ptr<App>> build(Context context);

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  InvokeHandler invoke_;
  MenuHook menu_;
  SetupHook setup_;
  WindowEventHook window_event_;
};

class App {
 public:
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Runs the loop: creates the configured windows, runs the setup hook, then delivers Ready.
  // Returns the process exit status.
  int run(RunEventHandler handler);
  void exit(int status = 0);

  const Context& context() const { return context_; }
  const Folders& folders() const { return folders_; }
  EventBus& events() { return events_; }
  WorkerPool& workers() { return workers_; }

  Window* window(const std::string& label);
  std::vector<Window*> windows();
  Result<Window*> create_window(WindowOptions options);
  // Closes a window on a page's request, also one the user cannot close.
  Status close_window(const std::string& label);
  bool has_visible_windows();

  // Addresses this launch was started with, and those later launches hand over (a later launch
  // without any is a Reopen), go to `handler`; what it accepts reaches the run handler as
  // run_event::Opened. Without a handler every address is ignored.
  void set_open_handler(OpenHandler handler);
  // Adds a plugin while the application runs (main thread): it is set up at once and answers
  // commands from then on.
  Status add_plugin(std::unique_ptr<Plugin> plugin);

 private:
  friend class Builder;
  struct Internals;
  App(Context context, Folders folders);

  void handle_message(Window& window, JSCValue* message, WebKitScriptMessageReply* reply);
  void dispatch(Call&& call);
  void activate();
  void open(const std::vector<std::string>& uris);
  void destroy_later(const std::string& label);
  void deliver_to_windows(const std::string& name, const nlohmann::json& payload);

  Context context_;
  Folders folders_;
  EventBus events_;
  WorkerPool workers_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  InvokeHandler invoke_;
  SetupHook setup_;
  WindowEventHook window_event_;
  RunEventHandler run_handler_;
  std::unique_ptr<Internals> internals_;
  std::map<std::string, std::unique_ptr<Window>> windows_;
  std::vector<std::string> window_order_;
  int exit_status_ = 0;
  bool started_ = false;
};

}  // namespace fw
