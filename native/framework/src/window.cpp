#include "fw/window.h"

#include <fmt/format.h>

#include "bridge_script.h"
#include "fw/guard.h"
#include "fw/log.h"
#include "navigation_policy.h"
#include "plugins/window_events.h"
#include "window_drop.h"
#include "window_frame.h"
// Last: Xlib's macros (Status, None) would clash with the names above.
#include <gdk/gdkx.h>

namespace fw {
namespace {

constexpr const char* kTarget = "fw::window";
// A page whose web process ends this often within a minute is left as it is.
constexpr std::size_t kMaxReloads = 3;
constexpr gint64 kReloadWindow = 60 * G_USEC_PER_SEC;

// Style sheets of a window, each under a class of its own, at the application's priority.
void add_style(GtkWindow* window, const char* style_class, const std::string& css) {
  auto provider = adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, nullptr);
  auto* style = gtk_widget_get_style_context(GTK_WIDGET(window));
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_style_context_add_class(style, style_class);
}

// The page's transparent areas show what lies behind the window. The window's background is
// made clear by style rather than by leaving GTK out of the drawing, so a backdrop and a frame
// of GTK's own are still drawn.
void make_transparent(GtkWindow* window, WebKitWebView* view) {
  auto* screen = gtk_widget_get_screen(GTK_WIDGET(window));
  if (auto* visual = gdk_screen_get_rgba_visual(screen)) {
    gtk_widget_set_visual(GTK_WIDGET(window), visual);
  }
  // A backdrop set on the window (set_effect) is drawn instead.
  add_style(window, "fw-transparent",
            "window.fw-transparent:not(.fw-effect) { background-color: transparent; }");
  const GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(view, &clear);
}

// Whether anything behind the window can show through its transparent parts: styles tell the
// two cases apart by this class.
void follow_compositing(GtkWidget* window) {
  auto* screen = gtk_widget_get_screen(window);
  auto* style = gtk_widget_get_style_context(window);
  if (gdk_screen_is_composited(screen)) {
    gtk_style_context_remove_class(style, "fw-uncomposited");
  } else {
    gtk_style_context_add_class(style, "fw-uncomposited");
  }
}

void on_realize(GtkWidget* widget, gpointer data) {
  const auto* options = static_cast<const WindowOptions*>(data);
  auto functions = static_cast<int>(GDK_FUNC_MOVE);
  if (options->resizable) functions |= GDK_FUNC_RESIZE;
  if (options->minimizable) functions |= GDK_FUNC_MINIMIZE;
  if (options->maximizable && options->resizable) functions |= GDK_FUNC_MAXIMIZE;
  if (options->closable) functions |= GDK_FUNC_CLOSE;
  gdk_window_set_functions(gtk_widget_get_window(widget), static_cast<GdkWMFunction>(functions));
}

NavigationRequest describe(WebKitNavigationAction* action, bool new_window) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  NavigationRequest request;
  request.uri = uri ? uri : "";
  request.other_kind =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_OTHER;
  request.redirect = webkit_navigation_action_is_redirect(action);
  request.user_gesture = webkit_navigation_action_is_user_gesture(action);
  request.new_window = new_window;
  return request;
}

}  // namespace

gboolean Window::decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    const char* uri =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (options_.any_document || main_document_allowed(uri ? uri : "", page_origin_)) return FALSE;
    log::warn(kTarget, fmt::format("window `{}` refused to show a document of another origin: {}",
                                   label(), (uri ? uri : "")));
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  if (!new_window && type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const auto request = describe(action, new_window);
  auto verdict = decide_navigation(request, page_origin_);
  if (verdict == NavigationVerdict::Refuse && options_.any_document && !new_window) {
    verdict = NavigationVerdict::Follow;
  }
  if (verdict == NavigationVerdict::Follow) return FALSE;
  webkit_policy_decision_ignore(decision);
  if (verdict == NavigationVerdict::OpenOutside && hooks_.on_outside_address) {
    hooks_.on_outside_address(*this, std::string(request.uri));
  } else {
    log::warn(kTarget, fmt::format("window `{}` refused a navigation away from its pages: {}",
                                   label(), request.uri));
  }
  return TRUE;
}

Window::Window(WindowOptions options, WebKitWebContext* context, WebKitWebView* related,
               const std::string& page_origin, const std::string& bridge_source, bool automation,
               Hooks hooks)
    : options_(std::move(options)), page_origin_(page_origin), hooks_(std::move(hooks)) {
  content_manager_ = adopt(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content_manager_.get(), kBridgeHandlerName, nullptr);
  // The token goes only into documents of our pages, never into one that some navigation put
  // in their place. A test driver's window keeps it everywhere, so tests can tell its label;
  // the origin test still refuses every call from a document that is not ours.
  const auto pattern = page_documents_pattern(page_origin_);
  const char* const allow_list[] = {pattern.c_str(), nullptr};
  auto* script = webkit_user_script_new(bridge_source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                        options_.any_document ? nullptr : allow_list, nullptr);
  webkit_user_content_manager_add_script(content_manager_.get(), script);
  webkit_user_script_unref(script);
  // Only the program's own pages draw a title bar.
  const std::string own_pages = page_origin_ + "/*";
  const char* const allowed[] = {own_pages.c_str(), nullptr};
  auto* frame = webkit_user_script_new(
      window_frame_script(window_frame(options_, desktop_button_layout())).c_str(),
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed,
      nullptr);
  webkit_user_content_manager_add_script(content_manager_.get(), frame);
  webkit_user_script_unref(frame);

  // One web process for every window keeps memory down; each view still has its own manager.
  if (related) {
    // A related view takes its automation state from the view it is related to.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                         "user-content-manager", content_manager_.get(), nullptr));
  } else {
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                         "user-content-manager", content_manager_.get(),
                                         "is-controlled-by-automation", automation, nullptr));
  }
  auto* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
  apply_options();
  connect_signals();
  if (options_.drag_drop) {
    // Only this window's page hears of a drag over it.
    drop_target_ = std::make_unique<WindowDropTarget>(view_, [this](const DragMessage& message) {
      if (message.event == kDragDropEvent && hooks_.on_files_dropped) {
        hooks_.on_files_dropped(*this, message.payload.value("paths", std::vector<std::string>{}));
      }
      deliver_to_window(*this, message.event, message.payload);
    });
  }
}

Window::~Window() {
  drop_target_.reset();
  for (auto id : handler_ids_) {
    if (g_signal_handler_is_connected(content_manager_.get(), id)) {
      g_signal_handler_disconnect(content_manager_.get(), id);
    }
  }
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

void Window::apply_size_limits() {
  const auto& o = options_;
  if (!min_width_ && !min_height_ && !o.max_width && !o.max_height) return;
  GdkGeometry geometry{};
  int mask = 0;
  if (min_width_ || min_height_) {
    geometry.min_width = min_width_.value_or(1);
    geometry.min_height = min_height_.value_or(1);
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (o.max_width || o.max_height) {
    geometry.max_width = o.max_width.value_or(G_MAXSHORT);
    geometry.max_height = o.max_height.value_or(G_MAXSHORT);
    mask |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(window_, nullptr, &geometry, static_cast<GdkWindowHints>(mask));
}

void Window::apply_options() {
  const auto& o = options_;
  gtk_window_set_title(window_, o.title.c_str());
  gtk_window_set_default_size(window_, o.width, o.height);
  min_width_ = o.min_width;
  min_height_ = o.min_height;
  apply_size_limits();
  gtk_window_set_resizable(window_, o.resizable);
  gtk_window_set_deletable(window_, o.closable);
  gtk_window_set_decorated(window_, o.decorations);
  if (o.decorations && o.page_title_bar) use_page_title_bar(window_);
  gtk_window_set_focus_on_map(window_, o.focus);
  gtk_window_set_keep_above(window_, o.always_on_top);
  gtk_window_set_keep_below(window_, o.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window_, o.skip_taskbar);
  gtk_window_set_skip_pager_hint(window_, o.skip_taskbar);
  if (o.visible_on_all_workspaces) gtk_window_stick(window_);
  if (o.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  if (o.transparent) make_transparent(window_, view_);
  if (o.effect_radius) set_effect(*o.effect_radius);
  gtk_widget_set_name(GTK_WIDGET(window_), o.label.c_str());
}

void Window::connect_signals() {
  handler_ids_.push_back(g_signal_connect(
      content_manager_.get(),
      (std::string("script-message-with-reply-received::") + kBridgeHandlerName).c_str(),
      G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                     gpointer self) -> gboolean {
        auto* window = static_cast<Window*>(self);
        if (window->hooks_.on_message) window->hooks_.on_message(*window, message, reply);
        return TRUE;
      }),
      this));
  g_signal_connect(window_, "realize", G_CALLBACK(on_realize), &options_);
  follow_compositing(GTK_WIDGET(window_));
  g_signal_connect_object(
      gtk_widget_get_screen(GTK_WIDGET(window_)), "composited-changed",
      G_CALLBACK(+[](GdkScreen*, GtkWidget* window) { follow_compositing(window); }), window_,
      static_cast<GConnectFlags>(0));
  g_signal_connect_swapped(view_, "decide-policy",
                           G_CALLBACK(+[](Window* self, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type) -> gboolean {
                             return self->decide_policy(decision, type);
                           }),
                           this);
  // Closing goes through the application, which may keep the window; GTK never destroys it.
  g_signal_connect_swapped(window_, "delete-event", G_CALLBACK(+[](Window* self) -> gboolean {
                             self->notify(window_event::CloseRequested{});
                             return TRUE;
                           }),
                           this);
  g_signal_connect_swapped(
      view_, "close",
      G_CALLBACK(+[](Window* self) { self->notify(window_event::CloseRequested{}); }), this);
  g_signal_connect_swapped(window_, "focus-in-event", G_CALLBACK(+[](Window* self) -> gboolean {
                             self->notify(window_event::Focused{true});
                             return FALSE;
                           }),
                           this);
  g_signal_connect_swapped(window_, "focus-out-event", G_CALLBACK(+[](Window* self) -> gboolean {
                             self->notify(window_event::Focused{false});
                             return FALSE;
                           }),
                           this);
  g_signal_connect(
      view_, "web-process-terminated",
      G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
        run_guarded("A window's web process end",
                    [&] { static_cast<Window*>(self)->web_process_ended(reason); });
      }),
      this);
  g_signal_connect(view_, "load-changed",
                   G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
                     auto* window = static_cast<Window*>(self);
                     const char* uri = webkit_web_view_get_uri(view);
                     // The view's address runs ahead of its document while a load is pending;
                     // at the commit both agree, and the document before is gone.
                     if (event == WEBKIT_LOAD_COMMITTED) {
                       window->document_uri_ = uri ? uri : "";
                       if (window->hooks_.on_page_gone) window->hooks_.on_page_gone(*window);
                     }
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     log::debug(kTarget, fmt::format("window `{}` finished loading {}",
                                                     window->label(), uri ? uri : ""));
                   }),
                   this);
}

void Window::web_process_ended(WebKitWebProcessTerminationReason reason) {
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "it ran out of memory"
                    : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API   ? "it was ended"
                                                                       : "it crashed";
  if (hooks_.on_page_gone) hooks_.on_page_gone(*this);
  // Every window shares the one web process: all of them come back, each with its own page.
  const gint64 now = g_get_monotonic_time();
  std::erase_if(process_ends_, [now](gint64 at) { return now - at > kReloadWindow; });
  process_ends_.push_back(now);
  if (process_ends_.size() > kMaxReloads) {
    log::error(kTarget, fmt::format("window `{}`: its web process ended again ({}); the page "
                                    "ended it {} times within a minute and is not reloaded",
                                    label(), why, process_ends_.size()));
    return;
  }
  log::warn(kTarget, fmt::format("window `{}`: its web process ended ({}); reloading its page",
                                 label(), why));
  webkit_web_view_reload(view_);
}

void Window::notify(const WindowEvent& event) {
  if (hooks_.on_event) hooks_.on_event(*this, event);
}

bool Window::visible() const {
  return gtk_widget_get_visible(GTK_WIDGET(window_));
}

bool Window::minimized() const {
  auto* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  return gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

void Window::load(const std::string& uri) {
  webkit_web_view_load_uri(view_, uri.c_str());
}

void Window::show() {
  gtk_widget_show(GTK_WIDGET(window_));
}

void Window::hide() {
  gtk_widget_hide(GTK_WIDGET(window_));
}

void Window::focus() {
  // Presenting alone leaves an iconified window where it is under some window managers.
  if (minimized()) gtk_window_deiconify(window_);
  // A real time stamp of the X server: window managers refuse to focus a window on a request
  // without one, and requests from pages, the tray icon or a shortcut do not reach GTK as its
  // current event.
  auto* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  const guint32 time = gdk_window && GDK_IS_X11_WINDOW(gdk_window)
                           ? gdk_x11_get_server_time(gdk_window)
                           : GDK_CURRENT_TIME;
  gtk_window_present_with_time(window_, time);
}

void Window::evaluate(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::string Window::current_uri() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri ? uri : "";
}

}  // namespace fw
