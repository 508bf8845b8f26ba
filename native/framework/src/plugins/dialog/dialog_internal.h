#pragma once
#include <gtk/gtk.h>

#include <string_view>

#include "fw/call.h"

namespace fw {
class App;
}

namespace fw::dialog {

// The calling window when it is on screen; a dialog is kept above it and blocks it.
GtkWindow* parent_window(App& app, const Call& call);

void show_message(App& app, std::string_view command, Call& call);
void show_file_chooser(App& app, std::string_view command, Call& call);

}  // namespace fw::dialog
