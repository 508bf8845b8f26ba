/*
 * Registers the dialog commands as ones answered later and passes each to the message box or the
 * file chooser. The handlers dereference app_, so setup has to run before the first command.
 */
#include "fw/plugins/dialog_plugin.h"

#include "dialog_internal.h"
#include "fw/app.h"

namespace fw {

// Builds a glob that ignores the case of ASCII letters: "png" and "PNG" both give
// "*.[pP][nN][gG]", and "mp3" gives "*.[mM][pP]3". A lone "*" matches every name.
std::string extension_pattern(std::string_view extension) {
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (char c : extension) {
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    if (lower || upper) {
      const char other = static_cast<char>(lower ? c - ('a' - 'A') : c + ('a' - 'A'));
      pattern += '[';
      pattern += lower ? c : other;
      pattern += lower ? other : c;
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') {
      // A character the pattern would read as a wildcard stands for itself.
      pattern += '\\';
      pattern += c;
    } else {
      pattern += c;
    }
  }
  return pattern;
}

namespace dialog {

// Null for an unknown label or a hidden window; the message box is then shown without a parent.
GtkWindow* parent_window(App& app, const Call& call) {
  auto* window = app.window(call.window_label());
  return window && window->visible() ? window->gtk_window() : nullptr;
}

}  // namespace dialog

DialogPlugin::DialogPlugin() {
  // Every dialog answers once the user has chosen.
  for (const char* name : {"ask", "confirm", "message"}) {
    commands_.add_later(name, [this](Call& call) { return dialog::show_message(*app_, call); });
  }
  for (const char* name : {"open", "save"}) {
    commands_.add_later(name,
                        [this](Call& call) { return dialog::show_file_chooser(*app_, call); });
  }
}

Status DialogPlugin::setup(App& app) {
  app_ = &app;
  return {};
}

}  // namespace fw
