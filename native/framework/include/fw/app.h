#pragma once
// The application: main loop, windows, plugins, event bus, worker pool and page schemes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fw/app_menu.h"
#include "fw/call.h"
#include "fw/context.h"
#include "fw/event_bus.h"
#include "fw/events.h"
#include "fw/folders.h"
#include "fw/path_grants.h"
#include "fw/plugin.h"
#include "fw/process.h"
#include "fw/result.h"
#include "fw/services.h"
#include "fw/tool_arguments.h"
#include "fw/tray_icon.h"
#include "fw/window.h"
#include "fw/worker_pool.h"

namespace fw {

class App;

using MenuHook = std::function<Status(App&)>;
using SetupHook = std::function<Status(App&)>;
using WindowEventHook = std::function<void(App&, Window&, const WindowEvent&)>;
using RunEventHandler = std::function<void(App&, const RunEvent&)>;
using TrayListener = std::function<void(App&, const TrayEvent&)>;
using MenuEventListener = std::function<void(App&, const MenuEvent&)>;

// Regular: the application's windows appear in the taskbar and its menu accelerators work.
// Accessory: it lives in the tray only; its windows stay out of the taskbar.
enum class ActivationPolicy { Regular, Accessory };
// Takes the addresses a launch asked the program to open and answers those it accepts.
using OpenHandler =
    std::function<std::vector<std::string>(App&, const std::vector<std::string>& uris)>;

class Builder {
 public:
  Builder& plugin(std::unique_ptr<Plugin> plugin);
  // The program's own commands; a page call of any other name without "plugin:" is not found.
  Builder& commands(const ProgramCommands& table);
  Builder& menu(MenuHook hook);
  Builder& setup(SetupHook hook);
  Builder& on_window_event(WindowEventHook hook);

  // Builds the application: calls the menu hook, then sets up every plugin in order.
  Result<std::unique_ptr<App>> build(Context context);

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  const ProgramCommands* commands_ = nullptr;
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
  // Starts the programs the commands run (fw/process.h); main thread only.
  process::Runner& processes() { return processes_; }
  // What command bodies use of the application.
  Services& services() { return services_; }
  // The places the user chose for each window, and the folders nothing may reach into.
  PathGrants& grants() { return grants_; }
  // Where the pages of the window `label` may name paths for a tool program: for reading, what
  // its file-system reads reach; for writing, what its file-system writes reach; both with the
  // places the user chose for it, and the private temporary folder. Never into a protected folder
  // for writing. Safe from any thread.
  ToolPathDecider tool_reach(const std::string& label) const;

  Window* window(const std::string& label);
  std::vector<Window*> windows();
  Result<Window*> create_window(WindowOptions options);
  // Closes a window on a page's request, also one the user cannot close.
  Status close_window(const std::string& label);
  // Whether any window is on screen; minimized ones are not.
  bool has_visible_windows();

  // The menu bar; the menu hook sets it once while the application is built.
  void set_menu(AppMenu menu);
  const AppMenu& menu() const { return menu_; }
  void on_menu_event(MenuEventListener listener);
  // Acts as choosing the item: a standard item does its job (on `window` where it needs one), an
  // item of the program's own reaches the menu listeners. False when no enabled item has the id.
  bool choose_menu_item(const std::string& id, Window* window = nullptr);

  void set_activation_policy(ActivationPolicy policy);
  ActivationPolicy activation_policy() const { return policy_; }

  // Addresses this launch was started with, and those later launches hand over (a later launch
  // without any is a Reopen), go to `handler`; what it accepts reaches the run handler as
  // run_event::Opened. Without a handler every address is ignored.
  void set_open_handler(OpenHandler handler);
  // Adds a plugin while the application runs (main thread): it is set up at once and answers
  // commands from then on.
  Status add_plugin(std::unique_ptr<Plugin> plugin);
  // The first plugin of type T; null when there is none.
  template <class T>
  T* plugin() {
    for (auto& candidate : plugins_) {
      if (auto* found = dynamic_cast<T*>(candidate.get())) return found;
    }
    return nullptr;
  }

  // Shows the application's tray icon (main thread, once the loop runs); a later call replaces
  // it. Fails when the image cannot be read.
  Status set_tray_icon(const TrayIconOptions& options);
  // Every event of the tray icon reaches every listener, in the order they were added.
  void on_tray_event(TrayListener listener);

 private:
  friend class Builder;
  struct Internals;
  App(Context context, Folders folders);

  void handle_message(Window& window, JSCValue* message, WebKitScriptMessageReply* reply);
  // A call of the binary path (a POST to the page origin), for the window whose view sent it.
  void handle_binary_call(WebKitURISchemeRequest* request, const std::string& path);
  void dispatch(Call&& call);
  // Shows an outside web address the user asked for in the browser, never in the window.
  void open_outside(Window& window, const std::string& address);
  void activate();
  void open(const std::vector<std::string>& uris);
  void destroy_later(const std::string& label);
  void deliver_to_windows(const std::string& name, const nlohmann::json& payload);
  void attach_menu_accelerators(Window& window);
  void apply_activation_policy(Window& window);

  Context context_;
  Folders folders_;
  EventBus events_;
  WorkerPool workers_;
  process::Runner processes_;
  PathGrants grants_;
  Services services_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  const ProgramCommands* commands_ = nullptr;
  SetupHook setup_;
  WindowEventHook window_event_;
  RunEventHandler run_handler_;
  std::unique_ptr<Internals> internals_;
  std::map<std::string, std::unique_ptr<Window>> windows_;
  std::vector<std::string> window_order_;
  AppMenu menu_;
  std::vector<MenuEventListener> menu_listeners_;
  ActivationPolicy policy_ = ActivationPolicy::Regular;
  int exit_status_ = 0;
  bool started_ = false;
};

}  // namespace fw
