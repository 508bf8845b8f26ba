/*
 * Writes, removes and reads the desktop entry that starts the program at login. AutostartEntry
 * fixes the entry's path once from folder and identifier, so enable, disable and enabled work on
 * the same file, and the file itself is the only record of the state. The entry's text comes from
 * autostart_entry, which escapes the name once and the program twice: first as an Exec argument,
 * then as a string value.
 */
#include <fmt/format.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

#include "fw/gobject.h"
#include "fw/plugins/autostart_plugin.h"

namespace fw {
namespace {

constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// The escapes every string value of a desktop entry may carry.
std::string escape_string_value(std::string_view value) {
  std::string escaped;
  for (char c : value) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  // A leading blank would be taken for white space around the "=".
  if (escaped.starts_with(' ')) escaped.replace(0, 1, "\\s");
  return escaped;
}

}  // namespace

// The order of the passes matters, since a reader undoes them in reverse. "/opt/a$b" is quoted to
// "/opt/a\$b" inside double quotes, and the string escape then doubles that backslash to
// "/opt/a\\$b". A "%" alone needs no quotes: "/opt/50%" becomes "/opt/50%%".
std::string desktop_exec_argument(std::string_view argument) {
  std::string field_safe;
  for (char c : argument) {
    field_safe += c;
    if (c == '%') field_safe += '%';  // "%" starts a field code
  }
  std::string quoted;
  // An empty argument has to be written as a pair of quotes, or it would vanish from the command
  // line.
  if (argument.empty() || field_safe.find_first_of(kReserved) != std::string::npos) {
    quoted = "\"";
    for (char c : field_safe) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += '"';
  } else {
    quoted = std::move(field_safe);
  }
  return escape_string_value(quoted);
}

std::string autostart_entry(std::string_view name, std::string_view program) {
  return fmt::format(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Version=1.0\n"
      "Name={}\n"
      "Exec={}\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n",
      escape_string_value(name), desktop_exec_argument(program));
}

AutostartEntry::AutostartEntry(std::filesystem::path folder, std::string_view identifier,
                               std::string name, std::string program)
    : folder_(std::move(folder)),
      path_(folder_ / (std::string(identifier) + ".desktop")),
      name_(std::move(name)),
      program_(std::move(program)) {}

Status AutostartEntry::enable() const {
  // An empty program_, left by setup when the link could not be read, is not absolute and ends
  // here before anything is written.
  if (!std::filesystem::path(program_).is_absolute()) {
    return fail("the program's own path is unknown, so it cannot start at login");
  }
  if (g_mkdir_with_parents(folder_.c_str(), 0700) != 0) {
    return fail(fmt::format("cannot create {}: {}", folder_.string(), std::strerror(errno)));
  }
  const auto text = autostart_entry(name_, program_);
  GError* raw = nullptr;
  // Written beside the target and renamed over it.
  const bool written =
      g_file_set_contents_full(path_.c_str(), text.data(), static_cast<gssize>(text.size()),
                               G_FILE_SET_CONTENTS_CONSISTENT, 0644, &raw);
  GErrorPtr error(raw);
  if (!written) return fail(fmt::format("cannot write {}: {}", path_.string(), error->message));
  return {};
}

Status AutostartEntry::disable() const {
  // A file that is already gone counts as success, so disabling twice is no error.
  if (g_unlink(path_.c_str()) != 0 && errno != ENOENT) {
    return fail(fmt::format("cannot remove {}: {}", path_.string(), std::strerror(errno)));
  }
  return {};
}

bool AutostartEntry::enabled() const {
  const GKeyFilePtr file(g_key_file_new());
  // A file the desktop cannot read starts nothing either.
  if (!g_key_file_load_from_file(file.get(), path_.c_str(), G_KEY_FILE_NONE, nullptr)) {
    return false;
  }
  constexpr const char* kGroup = "Desktop Entry";
  // An absent "Hidden" key reads as false, so only an explicit true turns the entry off here.
  if (g_key_file_get_boolean(file.get(), kGroup, "Hidden", nullptr)) return false;
  GError* raw = nullptr;
  // The error tells an absent key from a written false: both return false, but an absent key sets
  // the error and counts as switched on.
  const bool switched_on =
      g_key_file_get_boolean(file.get(), kGroup, "X-GNOME-Autostart-enabled", &raw);
  GErrorPtr missing(raw);
  return switched_on || missing;
}

}  // namespace fw
