/*
 * Turns paths into file addresses and asks the desktop's file manager over D-Bus to select them.
 * Every path is checked before the bus is contacted, so one bad path means no request at all. If
 * the bus knows no such service, the first file's parent folder is opened instead; other call
 * errors go back to the caller. The calls block, which is why the command is registered for a
 * worker thread.
 */
#include "commands/reveal.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include "commands/registry.h"
#include "fw/gobject.h"

namespace vantorel {
namespace {

// Used only when no bus connection could be made; failures before and after that step, bad paths
// included, carry the other prefix.
constexpr const char* kCannotRun = "Error executing osascript: ";
constexpr const char* kRefused = "Failed to highlight files in Finder: ";

fw::Status open_folder_of(const std::string& path) {
  auto file = fw::adopt(g_file_new_for_path(path.c_str()));
  // The root directory has no parent, so this is null for "/".
  auto folder = fw::adopt(g_file_get_parent(file.get()));
  if (!folder) return fw::fail(kRefused + std::string("the file has no folder"));
  const fw::GCharPtr uri(g_file_get_uri(folder.get()));
  GError* raw = nullptr;
  const bool opened = g_app_info_launch_default_for_uri(uri.get(), nullptr, &raw);
  const fw::GErrorPtr error(raw);
  if (!opened) return fw::fail(kRefused + std::string(error->message));
  return {};
}

}  // namespace

fw::Result<std::vector<std::string>> reveal_uris(const std::vector<std::string>& paths) {
  std::vector<std::string> uris;
  for (const auto& path : paths) {
    GError* raw = nullptr;
    fw::GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, &raw));
    fw::GErrorPtr error(raw);
    if (!uri) return fw::fail(error->message);
    // The entry itself must be there; a link whose target is gone can still be shown.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return fw::fail("No such file: " + path);
    uris.emplace_back(uri.get());
  }
  return uris;
}

fw::Status reveal_files(const std::vector<std::string>& paths,
                        const std::optional<std::string>& bus_address) {
  // Nothing to show: the file manager is not disturbed.
  if (paths.empty()) return {};
  auto uris = reveal_uris(paths);
  if (!uris) return fw::fail(kRefused + uris.error());

  GError* raw = nullptr;
  // A connection made from an address is a plain peer link unless flagged as a message bus; the
  // flag makes GLib send the Hello call a bus expects before anything else.
  auto bus = fw::adopt(bus_address ? g_dbus_connection_new_for_address_sync(
                                         bus_address->c_str(),
                                         static_cast<GDBusConnectionFlags>(
                                             G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                         nullptr, nullptr, &raw)
                                   : g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  fw::GErrorPtr bus_error(raw);
  if (!bus) return fw::fail(kCannotRun + std::string(bus_error->message));

  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
  for (const auto& uri : *uris) g_variant_builder_add(&list, "s", uri.c_str());
  // The earlier error now belongs to bus_error, and GLib requires the pointer to be null before it
  // is passed again.
  raw = nullptr;
  // g_variant_new consumes the builder, and the call takes over the floating tuple, so neither is
  // freed here. The empty string is the startup id, and -1 selects the default timeout.
  fw::GVariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &list, ""), nullptr,
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw));
  fw::GErrorPtr call_error(raw);
  if (reply) return {};
  // No file manager answers on this bus, and none can be started by its name: the folder of
  // the first file opens with the desktop's folder handler instead, without the selection.
  if (g_error_matches(call_error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)) {
    // The list cannot be empty here, as that case returned at the top.
    return open_folder_of(paths.front());
  }
  return fw::fail(kRefused + std::string(call_error->message));
}

namespace {

const Registered kHighlightFiles(
    "highlight_files_in_finder", fw::Thread::Worker,
    [](fw::Services&, const fw::Call& call) -> fw::Result<nlohmann::json> {
      // A failure from either step leaves the lambda as the command's error; success answers null.
      FW_TRY(reveal_files(FW_TRY(fw::Args(call).get<std::vector<std::string>>("filePaths"))));
      return nullptr;
    });

}  // namespace

}  // namespace vantorel
