#pragma once
#include <gtk/gtk.h>

#include <string_view>

#include "fw/call.h"
#include "fw/result.h"

namespace fw {
class App;
}

namespace fw::dialog {

// The calling window when it is on screen; a dialog is kept above it and blocks it.
GtkWindow* parent_window(App& app, const Call& call);

// Show the box for the call and take the call over; a failure leaves the call untouched.
Status show_message(App& app, Call& call);
Status show_file_chooser(App& app, Call& call);

}  // namespace fw::dialog
