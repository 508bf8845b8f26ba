// open and save: the desktop's file chooser (a portal where the desktop has one).
#include <fmt/format.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dialog_internal.h"
#include "fw/app.h"
#include "fw/args.h"
#include "fw/gobject.h"
#include "fw/plugins/dialog_plugin.h"

namespace fw::dialog {
namespace {

struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

// The arguments of one call after parsing. The defaults describe a chooser for a single file,
// which is also what "save" keeps, as it never reads the two flags.
struct ChooserRequest {
  std::string title;
  bool directory = false;
  bool multiple = false;
  std::vector<Filter> filters;
  std::string default_path;
};

// No filters is a valid request and gives an empty list. A single malformed entry or extension
// rejects the whole argument, so the user never sees a chooser with part of its filters.
Result<std::vector<Filter>> parse_filters(const Args& args) {
  std::vector<Filter> filters;
  const auto* list = args.present("filters");
  if (!list) return filters;
  const auto invalid = fail(args.mismatch("filters", *list, "a list of {name, extensions}"));
  if (!list->is_array()) return invalid;
  for (const auto& entry : *list) {
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        !entry.contains("extensions") || !entry["extensions"].is_array()) {
      return invalid;
    }
    Filter filter{entry["name"].get<std::string>(), {}};
    for (const auto& extension : entry["extensions"]) {
      if (!extension.is_string()) return invalid;
      filter.extensions.push_back(extension.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

Result<ChooserRequest> parse_chooser(const Args& args) {
  auto r = FW_TRY(args.read(field_or_default("title", &ChooserRequest::title),
                            field_or_default("defaultPath", &ChooserRequest::default_path)));
  r.filters = FW_TRY(parse_filters(args));
  // Only "open" reads these two; a "save" call that carries them is neither affected nor refused
  // for their type.
  if (args.command() == "open") {
    r.directory = FW_TRY(args.get_or<bool>("directory", false));
    r.multiple = FW_TRY(args.get_or<bool>("multiple", false));
  }
  return r;
}

// A folder is opened as it is. Otherwise the parent is opened if it exists, and the last component
// is suggested as the name when saving or selected when opening: saving with "/home/u/out.txt"
// shows "/home/u" with "out.txt" filled in. The error_code overloads keep an unreadable path from
// throwing; it just counts as absent.
void start_at(GtkFileChooser* chooser, const std::string& default_path, bool saving) {
  if (default_path.empty()) return;
  std::error_code error;
  const std::filesystem::path path(default_path);
  if (std::filesystem::is_directory(path, error)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), error)) {
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
  }
  if (saving) {
    // When saving, the file need not exist, so only its name is set; set_filename is for selecting
    // a file that is there.
    gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
  } else if (std::filesystem::exists(path, error)) {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
}

// The result has three shapes: null when no usable path is left, an array when several may be
// chosen, even if it holds just one, and otherwise a plain string. grant relies on these shapes.
nlohmann::json chosen_paths(GtkFileChooser* chooser, bool multiple) {
  nlohmann::json paths = nlohmann::json::array();
  GSList* files = gtk_file_chooser_get_files(chooser);
  for (GSList* item = files; item; item = item->next) {
    // A place without a local path (a remote share) cannot be handed to a page as a path.
    if (GCharPtr path{g_file_get_path(G_FILE(item->data))}) paths.push_back(path.get());
  }
  // The caller owns both the list and a reference to each file in it, so both are released.
  g_slist_free_full(files, g_object_unref);
  if (paths.empty()) return nullptr;
  return multiple ? paths : paths.front();
}

// What must live from showing the dialog until its response. It holds the reference that keeps the
// chooser alive after show_file_chooser returns, and the call that is still to be answered.
// `grants` is not owned: it belongs to the App, which must outlive the dialog.
struct Pending {
  Call call;
  GObjectPtr<GtkFileChooserNative> chooser;
  bool multiple;
  GtkFileChooserAction action;
  PathGrants* grants;
};

// What the user chose becomes reachable for the window that asked, and only for it: picked
// files for reading (their folders for the outputs), a picked folder or save path for writing.
void grant(PathGrants& grants, const std::string& label, GtkFileChooserAction action,
           const nlohmann::json& chosen) {
  // The action decides the kind of grant, not the path itself, so a save target that does not
  // exist yet still gets its write grant. Results are ignored: a refused grant leaves the path out
  // of reach but does not change the answer.
  const auto each = [&](const std::string& path) {
    switch (action) {
      case GTK_FILE_CHOOSER_ACTION_SAVE:
        grants.grant_save(label, path);
        break;
      case GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER:
        grants.grant_folder(label, path);
        break;
      default:
        grants.grant_file(label, path);
    }
  };
  // Null, from a cancelled dialog or a choice without local paths, matches neither branch and
  // grants nothing.
  if (chosen.is_string()) each(chosen.get<std::string>());
  if (chosen.is_array()) {
    for (const auto& path : chosen) each(path.get<std::string>());
  }
}

}  // namespace

// Returns as soon as the dialog is shown; the answer comes later, from the response handler.
// Arguments are parsed before `call` is moved, so on a parse error the caller still holds a usable
// call to answer.
Status show_file_chooser(App& app, Call& call) {
  const auto r = FW_TRY(parse_chooser(Args(call)));
  const bool saving = call.name() == "save";
  const auto action = saving        ? GTK_FILE_CHOOSER_ACTION_SAVE
                      : r.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  auto chooser =
      adopt(gtk_file_chooser_native_new(r.title.empty() ? nullptr : r.title.c_str(),
                                        parent_window(app, call), action, nullptr, nullptr));
  auto* as_chooser = GTK_FILE_CHOOSER(chooser.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
  gtk_file_chooser_set_local_only(as_chooser, TRUE);
  gtk_file_chooser_set_select_multiple(as_chooser, !saving && r.multiple);
  if (saving) gtk_file_chooser_set_do_overwrite_confirmation(as_chooser, TRUE);
  for (const auto& filter : r.filters) {
    auto* gtk_filter = gtk_file_filter_new();  // floating: the chooser takes it
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
      gtk_file_filter_add_pattern(gtk_filter, extension_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(as_chooser, gtk_filter);
  }
  start_at(as_chooser, r.default_path, saving);

  // Taken before the chooser moves into Pending. The move hands over the reference and leaves the
  // object where it is, so this pointer and as_chooser stay valid.
  auto* native = GTK_NATIVE_DIALOG(chooser.get());
  auto* pending = new Pending{std::move(call), std::move(chooser), !saving && r.multiple, action,
                              &app.grants()};
  g_signal_connect(native, "response",
                   G_CALLBACK(+[](GtkNativeDialog* self, gint response, gpointer data) {
                     // Takes ownership back from the raw signal data, so Pending is freed on every
                     // path out of the handler.
                     std::unique_ptr<Pending> done(static_cast<Pending*>(data));
                     // Pending dies with this handler, so the connection that carries its address
                     // has to go first; another response would otherwise reach freed memory.
                     g_signal_handlers_disconnect_by_data(self, data);
                     auto chosen = response == GTK_RESPONSE_ACCEPT
                                       ? chosen_paths(GTK_FILE_CHOOSER(self), done->multiple)
                                       : nlohmann::json(nullptr);
                     // Granted before the call is resolved, so the page can use the path as soon
                     // as it receives it. It also has to come before `chosen` is moved into the
                     // answer.
                     grant(*done->grants, done->call.window_label(), done->action, chosen);
                     done->call.resolve(std::move(chosen));
                     // Dropping the last reference here is safe: the signal holds its own
                     // until the handler returns.
                   }),
                   pending);
  gtk_native_dialog_show(native);
  return {};
}

}  // namespace fw::dialog
