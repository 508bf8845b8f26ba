#include "fw/app.h"

#include <fmt/format.h>
#include <glib-unix.h>
#include <libsoup/soup.h>

#include <csignal>
#include <thread>

#include "binary_call.h"
#include "bridge_script.h"
#include "fw/asset_protocol.h"
#include "fw/gate.h"
#include "fw/installation_settings.h"
#include "fw/log.h"
#include "fw/main_thread.h"
#include "fw/page_folders.h"
#include "fw/path_scope.h"
#include "fw/single_instance.h"
#include "navigation_policy.h"
#include "random_hex.h"
#include "scheme_call.h"
#include "uri_scheme.h"
#include "webkit_replier.h"
#include "window_icons.h"

namespace fw {
namespace {

constexpr const char* kTarget = "fw::app";

bool automation_requested() {
#ifdef FW_AUTOMATION
  // WebKitWebDriver starts the browser binary with this variable set.
  return g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
#else
  return false;
#endif
}

#ifdef FW_AUTOMATION
// Test builds: a script file the tests name (FW_AUTOMATION_PRELUDE) runs in every page before
// the page's own scripts, for example to put the page's clock under the test's control.
const std::string& automation_prelude() {
  static const std::string text = [] {
    const char* path = g_getenv("FW_AUTOMATION_PRELUDE");
    if (!path) return std::string();
    gchar* contents = nullptr;
    if (!g_file_get_contents(path, &contents, nullptr, nullptr)) return std::string();
    const GCharPtr owned(contents);
    return std::string(owned.get()) + "\n;";
  }();
  return text;
}
#endif

}  // namespace

struct App::Internals {
  GObjectPtr<GtkApplication> application;
  GObjectPtr<WebKitWebContext> web_context;
  WebKitWebView* first_view = nullptr;
  std::map<const Window*, std::string> tokens;
  SchemeHandler page_scheme;
  SchemeHandler asset_scheme;
  PageFolders page_folders;
  bool automation = automation_requested();
  int automation_windows = 0;
  OpenHandler open_handler;
  // This process runs the loop (it is not a later launch handing over to a running one).
  bool primary = false;
  std::vector<TrayListener> tray_listeners;
  std::unique_ptr<TrayIcon> tray_icon;
};

// ---------------------------------------------------------------- Builder

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}
Builder& Builder::commands(const ProgramCommands& table) {
  commands_ = &table;
  return *this;
}
Builder& Builder::menu(MenuHook hook) {
  menu_ = std::move(hook);
  return *this;
}
Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}
Builder& Builder::on_window_event(WindowEventHook hook) {
  window_event_ = std::move(hook);
  return *this;
}

Result<std::unique_ptr<App>> Builder::build(Context context) {
  auto folders = resolve_folders(context.identity.identifier);
  if (!folders) return fail(folders.error());
  std::unique_ptr<App> app(new App(std::move(context), std::move(*folders)));
  app->commands_ = commands_;
  app->setup_ = std::move(setup_);
  app->window_event_ = std::move(window_event_);
  app->plugins_ = std::move(plugins_);
  if (menu_) {
    if (auto made = menu_(*app); !made) return fail(made.error());
  }
  for (auto& plugin : app->plugins_) {
    if (auto ready = plugin->setup(*app); !ready) {
      return fail(fmt::format("plugin {}: {}", plugin->name(), ready.error()));
    }
  }
  return app;
}

// ---------------------------------------------------------------- App

namespace {

const InstallationSettings& settings_of(const Context& context) {
  static const InstallationSettings kNone;
  return context.settings ? *context.settings : kNone;
}

}  // namespace

App::App(Context context, Folders folders)
    : context_(std::move(context)),
      folders_(std::move(folders)),
      workers_(std::thread::hardware_concurrency()),
      services_{context_, folders_, settings_of(context_), workers_, processes_, events_, this},
      internals_(std::make_unique<Internals>()) {
  mark_main_thread();
  events_.set_window_sink([this](const std::string& name, const nlohmann::json& payload) {
    deliver_to_windows(name, payload);
  });
}

App::~App() {
  windows_.clear();
  // Children that go with their plugins free slots: nothing queued may start any more.
  processes_.stop();
  // Bodies still running on the workers use the plugins: they end first, asked to be quick.
  for (auto& plugin : plugins_) plugin->stop();
  workers_.stop();
  plugins_.clear();
  internals_->application.reset();
}

int App::run(RunEventHandler handler) {
  run_handler_ = std::move(handler);
  // Global shortcuts, window placement and tray geometry need X11 (XWayland on Wayland).
  gdk_set_allowed_backends("x11");
  // Automated instances run side by side on one session bus; a test that checks the hand-over
  // between launches asks for the single instance explicitly.
  internals_->application = adopt(gtk_application_new(context_.identity.identifier.c_str(),
                                                      application_flags(instances_shared())));
  g_signal_connect_swapped(internals_->application.get(), "activate",
                           G_CALLBACK(+[](gpointer self) { static_cast<App*>(self)->activate(); }),
                           this);
  g_signal_connect(internals_->application.get(), "open",
                   G_CALLBACK(+[](GApplication*, GFile** files, gint count, gchar*, gpointer self) {
                     try {
                       static_cast<App*>(self)->open(uris_of(files, count));
                     } catch (const std::exception& error) {
                       log::error(kTarget,
                                  fmt::format("opening addresses failed: {}", error.what()));
                     }
                   }),
                   this);
  g_signal_connect(
      internals_->application.get(), "startup",
      G_CALLBACK(+[](GApplication* application, gpointer self) {
        auto* app = static_cast<App*>(self);
        app->internals_->primary = true;
        const bool unique = !(g_application_get_flags(application) & G_APPLICATION_NON_UNIQUE);
        if (unique && !g_application_get_dbus_connection(application)) {
          log::warn(kTarget, "no session bus: later launches cannot hand over to this one");
        }
      }),
      this);
  auto quit = +[](gpointer self) -> gboolean {
    static_cast<App*>(self)->exit(0);
    return G_SOURCE_CONTINUE;
  };
  g_unix_signal_add(SIGTERM, quit, this);
  g_unix_signal_add(SIGINT, quit, this);

  auto launch = launch_arguments(own_command_line());
  if (launch.dropped_options > 0) {
    log::warn(kTarget, fmt::format("ignored {} command-line option(s)", launch.dropped_options));
  }
  std::vector<char*> argv;
  for (auto& argument : launch.argv) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // A later launch hands its addresses (or a reopen) to the running instance here and returns.
  const int status = g_application_run(G_APPLICATION(internals_->application.get()),
                                       static_cast<int>(launch.argv.size()), argv.data());
  // Only the instance that ran the loop has a loop ending.
  if (internals_->primary && run_handler_) run_handler_(*this, run_event::Exit{});
  windows_.clear();
  return exit_status_ != 0 ? exit_status_ : status;
}

void App::exit(int status) {
  exit_status_ = status;
  // No tool run outlives the program, nor starts while it goes.
  processes_.stop();
  if (run_handler_) run_handler_(*this, run_event::ExitRequested{});
  if (internals_->application) g_application_quit(G_APPLICATION(internals_->application.get()));
}

void App::activate() {
  if (started_) {
    if (run_handler_) run_handler_(*this, run_event::Reopen{has_visible_windows()});
    return;
  }
  started_ = true;
  g_application_hold(G_APPLICATION(internals_->application.get()));

  auto& in = *internals_;
  const auto data_dir = (folders_.app_data / "webdata").string();
  const auto cache_dir = (folders_.app_cache / "webcache").string();
  auto data_manager = adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  in.web_context = adopt(webkit_web_context_new_with_website_data_manager(data_manager.get()));
  webkit_web_context_set_cache_model(in.web_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  auto* security = webkit_web_context_get_security_manager(in.web_context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, context_.schemes.page.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                              context_.schemes.page.c_str());
  webkit_security_manager_register_uri_scheme_as_secure(security, context_.schemes.asset.c_str());
  // Pages draw local pictures on canvases they read back (orientation, icons): an image asked
  // for in anonymous cross-origin mode needs the scheme to take part in CORS.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                              context_.schemes.asset.c_str());

  in.page_folders = PageFolders(context_.page_folders, folders_.resource);
  in.page_scheme.scheme = context_.schemes.page;
  in.page_scheme.workers = &workers_;
  in.page_scheme.reads_disk = [this](const SchemeRequest& request) {
    return internals_->page_folders.holds(request.path);
  };
  in.page_scheme.take = [this](WebKitURISchemeRequest* raw, const SchemeRequest& request) {
    if (!request.path.starts_with(kBinaryCallPath)) return false;
    handle_binary_call(raw, request.path);
    return true;
  };
  in.page_scheme.serve = [this](const SchemeRequest& request) {
    if (auto file = internals_->page_folders.serve(request.path, request.range)) return *file;
    return serve_embedded_asset(*context_.assets, &context_.csp, request.path);
  };
  register_scheme(in.web_context.get(), &in.page_scheme);

  in.asset_scheme.scheme = context_.schemes.asset;
  in.asset_scheme.workers = &workers_;
  in.asset_scheme.label_of = [this](WebKitWebView* view) {
    for (const auto& [label, window] : windows_) {
      if (window->web_view() == view) return label;
    }
    return std::string();
  };
  in.asset_scheme.serve = [this](const SchemeRequest& request) {
    std::string path = request.path.substr(0, request.path.find_first_of("?#"));
    // Pages address a file as the origin, "/" and the percent-encoded absolute path: that "/"
    // only separates the two and is no part of the path.
    if (path.starts_with('/')) path.erase(0, 1);
    // The configured places, and the files the user chose for the asking window.
    auto allow = context_.asset_scope;
    auto chosen = grants_.allow_patterns(request.window_label, PathAccess::Read);
    allow.insert(allow.end(), chosen.begin(), chosen.end());
    const PathScope scope(allow, {}, {{"HOME", folders_.home}, {"TEMP", folders_.temp}});
    auto response = serve_local_file(scope, path, request.range);
    // Only our own pages may read what they load from here (the asset scheme is CORS-enabled).
    response.headers.emplace_back("Access-Control-Allow-Origin",
                                  context_.schemes.page + "://localhost");
    return response;
  };
  register_scheme(in.web_context.get(), &in.asset_scheme);

#ifdef FW_AUTOMATION
  if (in.automation) {
    webkit_web_context_set_automation_allowed(in.web_context.get(), TRUE);
    g_signal_connect(
        in.web_context.get(), "automation-started",
        G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
          auto* app = static_cast<App*>(self);
          auto* info = webkit_application_info_new();
          webkit_application_info_set_name(info, app->context_.package.name.c_str());
          webkit_application_info_set_version(
              info, static_cast<guint64>(app->context_.package.version.major),
              static_cast<guint64>(app->context_.package.version.minor),
              static_cast<guint64>(app->context_.package.version.patch));
          webkit_automation_session_set_application_info(session, info);
          webkit_application_info_unref(info);
          g_signal_connect(
              session, "create-web-view",
              G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                auto* owner = static_cast<App*>(data);
                WindowOptions options;
                options.label =
                    fmt::format("automation-{}", ++owner->internals_->automation_windows);
                options.url = "about:blank";
                options.title = options.label;
                options.any_document = true;
                auto window = owner->create_window(std::move(options));
                return window ? (*window)->web_view() : nullptr;
              }),
              app);
        }),
        this);
  }
#endif

  set_default_window_icons(folders_.resource, context_.window_icons);
  for (const auto& options : context_.windows) {
    if (!options.create) continue;
    if (auto made = create_window(options); !made) {
      std::fprintf(stderr, "Failed to setup app: %s\n", made.error().c_str());
      exit(101);
      return;
    }
  }
  if (setup_) {
    if (auto done = setup_(*this); !done) {
      std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n",
                   done.error().c_str());
      exit(101);
      return;
    }
  }
  for (auto& plugin : plugins_) plugin->ready(*this);
  // What killed runs of earlier launches left in their temporary folders goes now; the folders
  // of launches still running stay whole.
  workers_.post([root = folders_.temp.parent_path()] {
    if (const auto removed = remove_ended_launch_dirs(root); removed > 0) {
      log::info(kTarget,
                fmt::format("removed the temporary folders of {} ended launch(es)", removed));
    }
  });
  if (run_handler_) run_handler_(*this, run_event::Ready{});
}

void App::open(const std::vector<std::string>& uris) {
  std::vector<std::string> accepted;
  if (internals_->open_handler) {
    accepted = internals_->open_handler(*this, uris);
  } else if (!uris.empty()) {
    log::warn(kTarget, fmt::format("ignored {} address(es): nothing opens them", uris.size()));
  }
  // A launch with addresses brings "open" in place of "activate".
  if (!started_) activate();
  if (!accepted.empty() && run_handler_) run_handler_(*this, run_event::Opened{accepted});
}

void App::set_open_handler(OpenHandler handler) {
  internals_->open_handler = std::move(handler);
}

Status App::set_tray_icon(const TrayIconOptions& options) {
  auto resolved = options;
  if (resolved.icon.is_relative()) resolved.icon = folders_.resource / resolved.icon;
  auto icon = TrayIcon::create(resolved, nullptr, [this](const TrayEvent& event) {
    // A copy: a listener may add another while this event is delivered.
    const auto listeners = internals_->tray_listeners;
    for (const auto& listener : listeners) {
      try {
        listener(*this, event);
      } catch (const std::exception& error) {
        log::error(kTarget, fmt::format("tray icon listener failed: {}", error.what()));
      }
    }
  });
  if (!icon) return fail(icon.error());
  internals_->tray_icon = std::move(*icon);
  return {};
}

void App::on_tray_event(TrayListener listener) {
  internals_->tray_listeners.push_back(std::move(listener));
}

Status App::add_plugin(std::unique_ptr<Plugin> plugin) {
  if (auto ready = plugin->setup(*this); !ready) {
    return fail(fmt::format("plugin {}: {}", plugin->name(), ready.error()));
  }
  plugins_.push_back(std::move(plugin));
  return {};
}

Result<Window*> App::create_window(WindowOptions options) {
  if (windows_.contains(options.label)) {
    return fail(fmt::format("a window with label `{}` already exists", options.label));
  }
  auto& in = *internals_;
  const std::string origin = context_.schemes.page + "://localhost";
  const auto token = random_hex(16);
  Window::Hooks hooks;
  hooks.on_message = [this](Window& window, JSCValue* message, WebKitScriptMessageReply* reply) {
    handle_message(window, message, reply);
  };
  hooks.on_outside_address = [this](Window& window, const std::string& address) {
    open_outside(window, address);
  };
  // The runs a page started end with it: nobody is left to take their results.
  hooks.on_page_gone = [this](Window& window) { processes_.cancel_owner(window.label()); };
  hooks.on_files_dropped = [this](Window& window, const std::vector<std::string>& paths) {
    grants_.grant_chosen(window.label(), paths);
  };
  hooks.on_event = [this](Window& window, const WindowEvent& event) {
    if (window_event_) window_event_(*this, window, event);
    // A window configured as not closable stays when the user asks; pages close it explicitly.
    if (std::holds_alternative<window_event::CloseRequested>(event) && window.options().closable) {
      destroy_later(window.label());
    }
  };
  const bool visible = options.visible;
  std::string url = options.url;
  auto script = bridge_script(options.label, token, context_.page_settings);
#ifdef FW_AUTOMATION
  script = automation_prelude() + script;
#endif
  auto window = std::make_unique<Window>(std::move(options), in.web_context.get(), in.first_view,
                                         origin, script, in.automation, std::move(hooks));
  if (!in.first_view) in.first_view = window->web_view();
  attach_menu_accelerators(*window);
  apply_activation_policy(*window);
  in.tokens[window.get()] = token;
  auto* raw = window.get();
  window_order_.push_back(raw->label());
  windows_.emplace(raw->label(), std::move(window));
  if (url.find("://") == std::string::npos && url != "about:blank") {
    url = origin + "/" + (url.starts_with("/") ? url.substr(1) : url);
  }
  raw->load(url);
  if (visible) raw->show();
  return raw;
}

void App::destroy_later(const std::string& label) {
  // Destroyed after the signal or command that asked for it has returned.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        auto* pair = static_cast<std::pair<App*, std::string>*>(data);
        auto& [app, closing_label] = *pair;
        if (auto it = app->windows_.find(closing_label); it != app->windows_.end()) {
          auto closing = std::move(it->second);
          app->windows_.erase(it);
          // Its runs end with it, queued or running, so a window opened next starts at once.
          app->processes_.cancel_owner(closing_label);
          std::erase(app->window_order_, closing_label);
          app->internals_->tokens.erase(closing.get());
          // A new window of the label starts with only what the user chooses for it then.
          app->grants_.drop(closing_label);
          if (app->window_event_) app->window_event_(*app, *closing, window_event::Destroyed{});
        }
        return G_SOURCE_REMOVE;
      },
      new std::pair<App*, std::string>(this, label),
      [](gpointer data) { delete static_cast<std::pair<App*, std::string>*>(data); });
}

Status App::close_window(const std::string& label) {
  auto* target = window(label);
  if (!target) return fail(fmt::format("window `{}` not found", label));
  if (window_event_) window_event_(*this, *target, window_event::CloseRequested{});
  destroy_later(label);
  return {};
}

Window* App::window(const std::string& label) {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::vector<Window*> App::windows() {
  std::vector<Window*> all;
  for (const auto& label : window_order_) all.push_back(windows_.at(label).get());
  return all;
}

bool App::has_visible_windows() {
  for (auto& [label, window] : windows_) {
    // A minimized window is out of the user's sight: a reopen brings it back.
    if (window->visible() && !window->minimized()) return true;
  }
  return false;
}

void App::deliver_to_windows(const std::string& name, const nlohmann::json& payload) {
  const auto script =
      event_delivery_script(nlohmann::json(name).dump(-1, ' ', true),
                            payload.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
  for (auto& [label, window] : windows_) window->evaluate(script);
}

#ifdef FW_AUTOMATION
// Benchmarks of test builds read the arrival time of every page call on the native clock.
static void record_call_time() {
  static FILE* file = [] {
    const char* path = g_getenv("FW_CALL_TIMES_FILE");
    return path ? std::fopen(path, "a") : nullptr;
  }();
  if (!file) return;
  std::fprintf(file, "%" G_GINT64_FORMAT "\n", g_get_monotonic_time());
  std::fflush(file);
}
#endif

void App::handle_message(Window& window, JSCValue* message, WebKitScriptMessageReply* reply) {
#ifdef FW_AUTOMATION
  record_call_time();
#endif
  try {
    // The bridge sends its call as JSON text; anything else is no call of ours.
    GCharPtr text(jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr);
    auto body = text ? nlohmann::json::parse(text.get(), nullptr, false) : nlohmann::json();
    std::string command = body.is_object() && body.contains("cmd") && body["cmd"].is_string()
                              ? body["cmd"].get<std::string>()
                              : std::string();
    auto replier = std::make_shared<WebKitReplier>(reply, jsc_value_get_context(message), command);
    const auto token = internals_->tokens.find(&window);
    const bool genuine = body.is_object() && body.contains("token") &&
                         token != internals_->tokens.end() && body["token"] == token->second;
    const std::string origin = context_.schemes.page + "://localhost";
    // Only our own pages, in the top frame that received the bridge, may call anything. The
    // document the view shows decides, not the address it may be loading meanwhile.
    if (!genuine || !is_page_document(window.document_uri(), origin)) {
      replier->reject("Command " + command + " not allowed by ACL");
      return;
    }
    dispatch(Call(command, body.value("args", nlohmann::json::object()), window.label(), origin,
                  std::move(replier)));
  } catch (const std::exception& error) {
    log::error(kTarget, fmt::format("page call failed: {}", error.what()));
  }
}

void App::handle_binary_call(WebKitURISchemeRequest* request, const std::string& path) {
  auto target = read_binary_call(path);
  const std::string command = target ? target->command : std::string();
  auto replier = scheme_replier(request, command);
  // The window is the one whose view sent the request; nothing the page says decides it.
  Window* window = nullptr;
  auto* view = webkit_uri_scheme_request_get_web_view(request);
  for (auto& [label, candidate] : windows_) {
    if (view && candidate->web_view() == view) window = candidate.get();
  }
  const auto token = window ? internals_->tokens.find(window) : internals_->tokens.end();
  const char* given = nullptr;
  if (auto* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    given = soup_message_headers_get_one(headers, kBinaryCallTokenHeader);
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  const std::string origin = context_.schemes.page + "://localhost";
  // The same rule as the JSON bridge: only our own pages, holding their window's token.
  if (token == internals_->tokens.end() ||
      !admits_binary_call(method ? method : "", given, token->second, window->document_uri(),
                          origin)) {
    replier->reject(acl_refusal(command));
    return;
  }
  if (!target) {
    replier->reject(target.error());
    return;
  }
  Call call(std::move(target->command), std::move(target->args), window->label(), origin,
            std::move(replier));
  call.set_body(scheme_request_body(request));
  dispatch(std::move(call));
}

namespace {

// The answer to a call the framework makes on a page's behalf: nobody waits for it.
class LoggingReplier : public Replier {
 public:
  explicit LoggingReplier(std::string what) : what_(std::move(what)) {}
  void resolve(const nlohmann::json&) override {}
  void reject(const std::string& text) override {
    log::warn(kTarget, fmt::format("{}: {}", what_, text));
  }

 private:
  std::string what_;
};

}  // namespace

void App::open_outside(Window& window, const std::string& address) {
  // Through the shell's own open, so the window's grants and the shell's address rules apply.
  dispatch(Call("plugin:shell|open", {{"path", address}}, window.label(),
                context_.schemes.page + "://localhost",
                std::make_shared<LoggingReplier>("cannot show an outside address in the browser")));
}

void App::dispatch(Call&& call) {
  const auto& name = call.command();
  if (name.starts_with("plugin:")) {
    // Every plugin command passes the gate first, the built-in ones below included; the
    // program's own commands (no "plugin:" prefix) are never checked.
    const bool local = call.origin() == context_.schemes.page + "://localhost";
    auto scope = Gate(context_.acl).decide(name, call.window_label(), local);
    if (!scope) {
      call.reject(scope.error());
      return;
    }
    call.set_scope(std::move(*scope));
    const auto bar = name.find('|');
    const auto plugin = name.substr(7, bar == std::string::npos ? 0 : bar - 7);
    for (auto& candidate : plugins_) {
      if (candidate->name() != plugin) continue;
      if (const auto* row = candidate->commands().find(call.name())) {
        run_command(*row, std::move(call), workers_);
        return;
      }
    }
  } else if (const auto* row = commands_ ? commands_->find(name) : nullptr) {
    // Names are compared whole and byte for byte: no trimming, no case folding.
    run_command<Services&>(*row, std::move(call), workers_, services_);
    return;
  }
  call.reject("Command " + name + " not found");
}

}  // namespace fw
