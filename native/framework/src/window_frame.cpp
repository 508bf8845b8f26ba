#include "window_frame.h"

#include "fw/gobject.h"

namespace fw {

nlohmann::json window_frame(const WindowOptions& options, std::string_view layout) {
  if (!options.decorations || !options.page_title_bar) return nullptr;
  auto controls = nlohmann::json::array();
  if (options.closable) controls.push_back("close");
  if (options.minimizable) controls.push_back("minimize");
  if (options.maximizable && options.resizable) controls.push_back("maximize");
  return {{"layout", layout}, {"controls", std::move(controls)}};
}

std::string desktop_button_layout() {
  gchar* raw = nullptr;
  if (auto* settings = gtk_settings_get_default()) {
    g_object_get(settings, "gtk-decoration-layout", &raw, nullptr);
  }
  GCharPtr layout(raw);
  // GTK's own default, where no desktop says otherwise.
  return layout ? layout.get() : "menu:minimize,maximize,close";
}

std::string window_frame_script(const nlohmann::json& frame) {
  return R"JS((() => {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "__FW_WINDOW_FRAME__")) return;
  const frame = )JS" +
         frame.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + R"JS(;
  if (frame !== null) Object.freeze(frame.controls);
  Object.defineProperty(window, "__FW_WINDOW_FRAME__", {
    value: Object.freeze(frame),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";
}

void use_page_title_bar(GtkWindow* window) {
  // A title bar that is never shown: GTK then decorates the window itself (shadow and resize
  // edges where the desktop composites, a thin resize border where it does not) and the
  // window manager leaves it undecorated.
  GtkWidget* title_bar = gtk_event_box_new();
  gtk_widget_set_no_show_all(title_bar, TRUE);
  gtk_window_set_titlebar(window, title_bar);
}

}  // namespace fw
