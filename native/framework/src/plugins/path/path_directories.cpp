// The base-directory table: application folders, XDG base folders and the desktop's user
// folders, keyed by the page API's numbers, and the scope variables derived from it.
#include <glib.h>

#include <string>

#include "fw/plugins/path_plugin.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// The desktop's folder of that kind; where the desktop names none (no user-dirs file, as on a
// fresh or headless system), the folder of the usual name below home, as xdg-user-dirs would
// create it, so "Downloads" as an output folder still means something.
fs::path user_dir(GUserDirectory kind, const fs::path& home, const char* usual_name) {
  const char* dir = g_get_user_special_dir(kind);
  if (dir != nullptr && *dir != '\0' && fs::path(dir).is_absolute()) return dir;
  return home / usual_name;
}

struct VariableName {
  const char* name;
  BaseDirectory directory;
};

constexpr VariableName kVariables[] = {
    {"AUDIO", BaseDirectory::Audio},
    {"CACHE", BaseDirectory::Cache},
    {"CONFIG", BaseDirectory::Config},
    {"DATA", BaseDirectory::Data},
    {"LOCALDATA", BaseDirectory::LocalData},
    {"DOCUMENT", BaseDirectory::Document},
    {"DOWNLOAD", BaseDirectory::Download},
    {"PICTURE", BaseDirectory::Picture},
    {"PUBLIC", BaseDirectory::Public},
    {"VIDEO", BaseDirectory::Video},
    {"RESOURCE", BaseDirectory::Resource},
    {"TEMP", BaseDirectory::Temp},
    {"APPCONFIG", BaseDirectory::AppConfig},
    {"APPDATA", BaseDirectory::AppData},
    {"APPLOCALDATA", BaseDirectory::AppLocalData},
    {"APPCACHE", BaseDirectory::AppCache},
    {"APPLOG", BaseDirectory::AppLog},
    {"LOG", BaseDirectory::AppLog},
    {"DESKTOP", BaseDirectory::Desktop},
    {"EXE", BaseDirectory::Executable},
    {"FONT", BaseDirectory::Font},
    {"HOME", BaseDirectory::Home},
    {"RUNTIME", BaseDirectory::Runtime},
    {"TEMPLATE", BaseDirectory::Template},
};

}  // namespace

BaseDirectories base_directories(const Folders& folders) {
  const auto& home = folders.home;
  BaseDirectories table{
      {BaseDirectory::Audio, user_dir(G_USER_DIRECTORY_MUSIC, home, "Music")},
      {BaseDirectory::Cache, folders.app_cache.parent_path()},
      {BaseDirectory::Config, folders.app_config.parent_path()},
      {BaseDirectory::Data, folders.data},
      {BaseDirectory::LocalData, folders.data},
      {BaseDirectory::Document, user_dir(G_USER_DIRECTORY_DOCUMENTS, home, "Documents")},
      {BaseDirectory::Download, user_dir(G_USER_DIRECTORY_DOWNLOAD, home, "Downloads")},
      {BaseDirectory::Picture, user_dir(G_USER_DIRECTORY_PICTURES, home, "Pictures")},
      {BaseDirectory::Public, user_dir(G_USER_DIRECTORY_PUBLIC_SHARE, home, "Public")},
      {BaseDirectory::Video, user_dir(G_USER_DIRECTORY_VIDEOS, home, "Videos")},
      {BaseDirectory::Resource, folders.resource},
      {BaseDirectory::Temp, folders.temp},
      {BaseDirectory::AppConfig, folders.app_config},
      {BaseDirectory::AppData, folders.app_data},
      {BaseDirectory::AppLocalData, folders.app_data},
      {BaseDirectory::AppCache, folders.app_cache},
      {BaseDirectory::AppLog, folders.app_log},
      {BaseDirectory::Desktop, user_dir(G_USER_DIRECTORY_DESKTOP, home, "Desktop")},
      {BaseDirectory::Executable, home / ".local/bin"},
      {BaseDirectory::Font, folders.data / "fonts"},
      {BaseDirectory::Home, home},
      {BaseDirectory::Template, user_dir(G_USER_DIRECTORY_TEMPLATES, home, "Templates")},
  };
  // Only a session started by a login manager has one; GLib would name the cache instead.
  if (const char* runtime = g_getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && fs::path(runtime).is_absolute()) {
    table.emplace(BaseDirectory::Runtime, runtime);
  }
  return table;
}

Result<fs::path> base_directory(const BaseDirectories& table, std::int64_t number) {
  if (number < static_cast<int>(BaseDirectory::Audio) ||
      number > static_cast<int>(BaseDirectory::Template)) {
    return fail("unknown base directory " + std::to_string(number));
  }
  const auto found = table.find(static_cast<BaseDirectory>(static_cast<int>(number)));
  if (found == table.end() || found->second.empty()) {
    return fail("base directory " + std::to_string(number) + " is not available on this system");
  }
  return found->second;
}

PathScope::Variables scope_variables(const BaseDirectories& table) {
  PathScope::Variables variables;
  for (const auto& [name, directory] : kVariables) {
    if (auto found = table.find(directory); found != table.end()) {
      variables.emplace(name, found->second);
    }
  }
  return variables;
}

}  // namespace fw
