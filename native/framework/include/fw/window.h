#pragma once
// One window: a label, a GtkWindow, a WebKitWebView and the view's own content manager, so every
// page call is known to come from this window and no other.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "fw/events.h"
#include "fw/gobject.h"
#include "fw/result.h"
#include "fw/window_options.h"

namespace fw {

class WindowDropTarget;

struct PixelSize {
  int width = 0;
  int height = 0;
};

class Window {
 public:
  struct Hooks {
    // A page message arrived through this window's own content manager.
    std::function<void(Window&, JSCValue* message, WebKitScriptMessageReply* reply)> on_message;
    std::function<void(Window&, const WindowEvent&)> on_event;
    // The user asked to see an outside web address (a link, a new window): it is not shown here.
    std::function<void(Window&, const std::string& address)> on_outside_address;
    // The page that was shown is gone (its web process ended, or another document replaced
    // it): nothing it asked for has anyone to answer any more.
    std::function<void(Window&)> on_page_gone;
    // The user dropped files on the window (before its page hears of them).
    std::function<void(Window&, const std::vector<std::string>& paths)> on_files_dropped;
  };

  // `related` shares its web process with the new view; null for the first window, which then
  // uses `context`.
  Window(WindowOptions options, WebKitWebContext* context, WebKitWebView* related,
         const std::string& page_origin, const std::string& bridge_script, bool automation,
         Hooks hooks);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& label() const { return options_.label; }
  const WindowOptions& options() const { return options_; }
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }
  bool visible() const;
  // Iconified by the user or the window manager; it still counts as visible().
  bool minimized() const;

  void load(const std::string& uri);
  void show();
  void hide();
  // Brings the window forward with the keyboard focus, restoring it when it is minimized.
  void focus();
  // Runs script in the page's main world; the result is ignored.
  void evaluate(const std::string& script);
  // The view's address: that of the pending load while one runs, changed by the page's own
  // history calls.
  std::string current_uri() const;
  // The address of the document the view shows (set when a load commits), which decides whether
  // the page may call commands at all.
  const std::string& document_uri() const { return document_uri_; }

  // What pages may ask of their windows (window_ops.cpp). Sizes given are logical points.
  // A size below the configured minimum is obeyed: the minimum bounds the user's resizing, not
  // the page's own choice, and it is lowered to the size asked for.
  void set_size(int width, int height);
  // The size with the window manager's frame (none drawn by GTK), in device pixels.
  PixelSize outer_size() const;
  int scale_factor() const;
  std::string title() const;
  void set_title(const std::string& title);
  void set_always_on_top(bool on_top);
  bool maximized() const;
  void toggle_maximize();
  void minimize();
  // Moves the window to the middle of the work area of its monitor.
  void center();
  // Hands the window to the window manager to follow the pointer until the button is released.
  Status start_dragging();
  // The dark translucent backdrop with rounded corners; nullopt removes it.
  void set_effect(std::optional<int> radius);
  // Asks to close the window as its close button would; the application decides.
  void request_close();
  // Shows or hides the window's taskbar entry. A window configured to skip the taskbar, or
  // pinned off it, never gets one.
  void set_in_taskbar(bool in_taskbar);
  void pin_off_taskbar();

 private:
  void apply_options();
  void apply_size_limits();
  void notify(const WindowEvent& event);
  void connect_signals();
  // Its web process ended: the page comes back, unless it keeps ending the process.
  void web_process_ended(WebKitWebProcessTerminationReason reason);
  gboolean decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);

  WindowOptions options_;
  std::string page_origin_;
  std::string document_uri_;
  Hooks hooks_;
  GtkWindow* window_ = nullptr;    // owned through gtk_widget_destroy
  WebKitWebView* view_ = nullptr;  // owned by window_
  GObjectPtr<WebKitUserContentManager> content_manager_;
  std::vector<gulong> handler_ids_;
  // Tells the page the real paths of files dragged onto it; none when the options say so.
  std::unique_ptr<WindowDropTarget> drop_target_;
  bool pinned_off_taskbar_ = false;
  // When its web process ended lately (monotonic microseconds), to stop reloading a page
  // that ends it again at once.
  std::vector<gint64> process_ends_;
  // The minimum in force: the configured one, lowered by set_size when a page asks for less.
  std::optional<int> min_width_;
  std::optional<int> min_height_;
};

}  // namespace fw
