// Lets a window without a title bar be dragged by its page's background.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "commands/registry.h"
#include "fw/app.h"

namespace vantorel {
namespace {

// Set on the GtkWindow once it is movable, so a second call adds nothing.
constexpr const char* kMovableKey = "vantorel-movable-by-background";
constexpr const char* kHandlerName = "vantorelMoveWindow";

// A press of the primary button on the page's background (no control, link, field or media
// element, and nothing the page handled itself) asks for the window to follow the pointer.
constexpr const char* kScript = R"js((() => {
  if (window.__vantorelMovable) return;
  window.__vantorelMovable = true;
  const interactive = [
    'a[href]', 'button', 'input', 'textarea', 'select', 'option', 'label', 'summary', 'details',
    'video', 'audio', 'iframe', 'object', 'embed', '[contenteditable]:not([contenteditable="false"])',
    '[role="button"]', '[role="link"]', '[role="checkbox"]', '[role="radio"]', '[role="slider"]',
    '[role="switch"]', '[role="tab"]', '[role="textbox"]', '[role="menuitem"]', '[role="option"]',
    '[draggable="true"]',
  ].join(',');
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || event.defaultPrevented || event.detail > 1) return;
    const target = event.target;
    if (!(target instanceof Element) || target.closest(interactive)) return;
    window.webkit.messageHandlers.vantorelMoveWindow.postMessage(null);
  });
})();)js";

void begin_move(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
  auto* window = GTK_WINDOW(data);
  auto* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk_window || !gtk_widget_get_mapped(GTK_WIDGET(window))) return;
  auto* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window)));
  auto* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  GdkModifierType buttons{};
  int x = 0;
  int y = 0;
  gdk_window_get_device_position(gdk_get_default_root_window(), pointer, &x, &y, &buttons);
  // The message arrives after the press; a button already released starts nothing.
  if (!(buttons & GDK_BUTTON1_MASK)) return;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
}

fw::Result<nlohmann::json> make_movable(fw::App& app, const std::string& label) {
  auto* window = app.window(label);
  if (!window) return nullptr;
  auto* gtk = window->gtk_window();
  if (g_object_get_data(G_OBJECT(gtk), kMovableKey)) return nullptr;
  g_object_set_data(G_OBJECT(gtk), kMovableKey, GINT_TO_POINTER(1));

  auto* view = window->web_view();
  auto* manager = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler(manager, kHandlerName);
  // Disconnected when the window goes, whichever of the two is released first.
  g_signal_connect_object(manager,
                          (std::string("script-message-received::") + kHandlerName).c_str(),
                          G_CALLBACK(begin_move), gtk, G_CONNECT_DEFAULT);
  // For every later document of the window, and for the one it shows now.
  auto* script =
      webkit_user_script_new(kScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  window->evaluate(kScript);
  return nullptr;
}

// A window, not a page, is made movable: the body runs with the windows.
const Registered kMovable("make_movable_by_background", fw::Thread::Main,
                          [](fw::Services& services,
                             const fw::Call& call) -> fw::Result<nlohmann::json> {
                            return make_movable(*services.app,
                                                FW_TRY(fw::Args(call).get<std::string>("label")));
                          });

}  // namespace
}  // namespace vantorel
