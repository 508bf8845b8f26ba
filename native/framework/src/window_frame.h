#pragma once
// Windows whose pages draw their own title bar: GTK draws the frame (shadow, resize edges)
// instead of the window manager, and the page learns which buttons to draw on which side.
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fw/window_options.h"

namespace fw {

// What the page's title bar carries: {"layout": the desktop's button layout in GTK's form,
// "controls": the buttons this window offers}; null when the window manager draws the title
// bar or the window has no frame at all.
nlohmann::json window_frame(const WindowOptions& options, std::string_view layout);
// The desktop's button layout (GTK's "gtk-decoration-layout").
std::string desktop_button_layout();
// Script that makes window_frame() the frozen global `__FW_WINDOW_FRAME__` at document start.
std::string window_frame_script(const nlohmann::json& frame);

// Takes the title bar away from the window manager: GTK draws the frame, with no title bar.
void use_page_title_bar(GtkWindow* window);

}  // namespace fw
