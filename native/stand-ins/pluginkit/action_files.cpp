/*
 * Builds the menu entry files for three file managers in memory, then brings the user's folders
 * into line with them. action_files checks the host path and turns the shared tables of actions
 * and file kinds into paths, contents and modes, without touching the disk. sync_action_files
 * writes those that differ, then searches the same folders for marked files and removes the ones
 * not in the list. The folder functions serve both halves, so a file written here is found again
 * later. Each content must therefore carry the marker near its start, or the entry could never be
 * removed.
 */
#include "pluginkit/action_files.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>

#include "common/actions.h"
#include "common/atomic_file.h"
#include "fw/gobject.h"

namespace standin {
namespace fs = std::filesystem;
namespace {

fs::path nautilus_folder(const fs::path& data_home) {
  return data_home / "nautilus" / "scripts" / "Vantorel";
}
fs::path nemo_folder(const fs::path& data_home) {
  return data_home / "nemo" / "actions";
}
fs::path dolphin_folder(const fs::path& data_home) {
  return data_home / "kio" / "servicemenus";
}

// A word for a POSIX shell: single quotes, each quote inside as '\''.
std::string shell_word(std::string_view text) {
  // For example, a'b becomes 'a'\''b': the first quoted part ends, an escaped quote follows, and a
  // new quoted part begins.
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// An argument of a desktop entry's Exec line: double-quoted with the four reserved characters
// escaped; a literal "%" is doubled so it is never read as a field code.
std::string desktop_exec_word(std::string_view text) {
  // The path "/a$b/50%" becomes "/a\$b/50%%", quotes included. This is the quoting of the Exec
  // line only: g_key_file_set_string doubles each backslash once more when it stores the value, as
  // key files require.
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

// The tail follows the last item too, as desktop entry lists expect: "png" and "jpg" with ";" give
// "png;jpg;". No items give an empty string.
std::string joined(std::span<const std::string_view> items, std::string_view tail) {
  std::string out;
  for (const auto item : items) {
    out += item;
    out += tail;
  }
  return out;
}

std::string key_file_text(GKeyFile* file) {
  gsize length = 0;
  const fw::GCharPtr data(g_key_file_to_data(file, &length, nullptr));
  return std::string(data.get(), length);
}

// With neither group nor key named, GLib puts the comment at the top of the file, above the first
// group. That keeps the marker within the part has_marker reads. GLib adds the "#" itself, and the
// leading space separates it from the text.
void set_marker(GKeyFile* file) {
  const std::string comment = " " + std::string(kActionFileMarker) +
                              ": written by the program's pluginkit; \"pluginkit -e ignore\" "
                              "removes it.";
  g_key_file_set_comment(file, nullptr, nullptr, comment.c_str(), nullptr);
}

// Nautilus shows folders as submenus and file names as entries, so the kind's title and the
// action's label form the path and are also what the user sees. It passes the chosen files as
// arguments, which "$@" hands on unsplit, spaces included. The id is written without quotes and so
// has to be a plain shell word. Mode 0755 matters because Nautilus offers only executable scripts.
ActionFile nautilus_script(const fs::path& data_home, const fs::path& host,
                           const MenuAction& action) {
  std::string script = "#!/bin/sh\n";
  script += "# ";
  script += kActionFileMarker;
  script += ": written by the program's pluginkit; \"pluginkit -e ignore\" removes it.\n";
  script +=
      "exec " + shell_word(host.string()) + " --action " + std::string(action.id) + " \"$@\"\n";
  return {nautilus_folder(data_home) / std::string(action.kind->title) / std::string(action.label),
          std::move(script), 0755};
}

ActionFile nemo_action(const fs::path& data_home, const fs::path& host, const MenuAction& action) {
  const fw::GKeyFilePtr file(g_key_file_new());
  const char* group = "Nemo Action";
  const std::string name = "Vantorel: " + std::string(action.label);
  g_key_file_set_string(file.get(), group, "Name", name.c_str());
  g_key_file_set_string(file.get(), group, "Comment", "Open the files in Vantorel");
  // Nemo splits the line like a shell and puts the chosen files, double-quoted, for %F.
  const fw::GCharPtr quoted(g_shell_quote(host.c_str()));
  const std::string command =
      std::string(quoted.get()) + " --action " + std::string(action.id) + " %F";
  g_key_file_set_string(file.get(), group, "Exec", command.c_str());
  g_key_file_set_string(file.get(), group, "Icon-Name", "com.app.vantorel");
  g_key_file_set_string(file.get(), group, "Selection", "notnone");
  // A kind without extensions is offered for any file, where an empty list would name none.
  const std::string extensions =
      action.kind->extensions.empty() ? "any;" : joined(action.kind->extensions, ";");
  g_key_file_set_string(file.get(), group, "Extensions", extensions.c_str());
  g_key_file_set_string(file.get(), group, "Quote", "double");
  set_marker(file.get());
  return {nemo_folder(data_home) / ("vantorel-" + std::string(action.id) + ".nemo_action"),
          key_file_text(file.get()), 0644};
}

// One file holds a whole kind: "Actions" lists the keys, and each key needs a group named "Desktop
// Action KEY" to describe it. Both loops use the same filter, which keeps the list and the groups
// in step.
ActionFile dolphin_menu(const fs::path& data_home, const fs::path& host, const FileKind& kind) {
  const fw::GKeyFilePtr file(g_key_file_new());
  const char* entry = "Desktop Entry";
  g_key_file_set_string(file.get(), entry, "Type", "Service");
  g_key_file_set_string(file.get(), entry, "X-KDE-ServiceTypes", "KonqPopupMenu/Plugin");
  g_key_file_set_string(file.get(), entry, "MimeType", joined(kind.mime_types, ";").c_str());
  g_key_file_set_string(file.get(), entry, "X-KDE-Submenu", "Vantorel");
  std::string keys;
  for (const auto& action : menu_actions()) {
    // Compares addresses, not contents: `kind` must be the very object the action table points to.
    // With a copy no action would match and the menu would be empty.
    if (action.kind == &kind) keys += std::string(action.key) + ";";
  }
  g_key_file_set_string(file.get(), entry, "Actions", keys.c_str());
  for (const auto& action : menu_actions()) {
    if (action.kind != &kind) continue;
    const std::string group = "Desktop Action " + std::string(action.key);
    g_key_file_set_string(file.get(), group.c_str(), "Name", std::string(action.label).c_str());
    g_key_file_set_string(file.get(), group.c_str(), "Icon", "com.app.vantorel");
    const std::string command =
        desktop_exec_word(host.string()) + " --action " + std::string(action.id) + " %F";
    g_key_file_set_string(file.get(), group.c_str(), "Exec", command.c_str());
  }
  set_marker(file.get());
  // KIO refuses service menus in the user's folder that are not executable.
  return {dolphin_folder(data_home) / ("vantorel-" + std::string(kind.name) + ".desktop"),
          key_file_text(file.get()), 0755};
}

// Looks only at the first 4096 bytes, so large files of the user are not read whole. A file that
// cannot be opened gives an empty head and counts as not ours, which means it is left alone.
bool has_marker(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  return head.find(kActionFileMarker) != std::string::npos;
}

// The mode counts as much as the text: a script with the right content but mode 0644 instead of
// 0755 is written anew. lstat does not follow links, so a symbolic link at this path never counts
// as the same file, even if its target matches.
bool same_file(const fs::path& path, const ActionFile& file) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if ((info.st_mode & 07777) != file.mode) return false;
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as the declaration
  // of a function.
  const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return content == file.content;
}

// Links are not followed, so a symbolic link to a marked file is not taken for one of ours.
bool regular_file(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Our files that are present now: everything with the marker in our Nautilus folder, and the
// "vantorel-" files with the marker in the Nemo and Dolphin folders.
std::vector<fs::path> present_files(const fs::path& data_home) {
  std::vector<fs::path> found;
  // A folder that is missing or unreadable holds nothing of ours; the others are still looked at.
  std::error_code scripts_error;
  // The error code is tested before the iterator is used. A failure halfway ends this walk but
  // keeps what was found so far.
  for (fs::recursive_directory_iterator it(nautilus_folder(data_home), scripts_error), end;
       !scripts_error && it != end; it.increment(scripts_error)) {
    if (regular_file(it->path()) && has_marker(it->path())) found.push_back(it->path());
  }
  for (const auto& [folder, suffix] : {std::pair{nemo_folder(data_home), ".nemo_action"},
                                       std::pair{dolphin_folder(data_home), ".desktop"}}) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const auto name = it->path().filename().string();
      // The Nemo and Dolphin folders also hold entries of other programs, so name and marker must
      // both match. The name is tested first, which avoids opening files that are plainly not
      // ours.
      if (name.starts_with("vantorel-") && name.ends_with(suffix) && regular_file(it->path()) &&
          has_marker(it->path())) {
        found.push_back(it->path());
      }
    }
  }
  return found;
}

// Takes away the folders of our Nautilus tree that have become empty, deepest first.
void remove_empty_script_folders(const fs::path& data_home) {
  const auto root = nautilus_folder(data_home);
  std::error_code error;
  std::vector<fs::path> folders;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error)) folders.push_back(it->path());
  }
  // A path sorts after its own beginning, so descending order puts "A/B" before "A". The inner
  // folder has to go first, or the outer one would not be empty yet.
  std::ranges::sort(folders, std::greater<>());
  // rmdir refuses a folder that still holds something, so a folder with a file of the user stays.
  // The failures are expected and ignored.
  for (const auto& folder : folders) ::rmdir(folder.c_str());
  ::rmdir(root.c_str());
}

}  // namespace

fw::Result<std::vector<ActionFile>> action_files(const fs::path& data_home, const fs::path& host) {
  const std::string text = host.string();
  // The file managers start entries from a working folder of their own, where a relative path
  // would lead elsewhere.
  if (!host.is_absolute()) return fw::fail("the host program's path is not absolute: " + text);
  // Where char is signed, the bytes of non-ASCII letters are negative. The test c >= 0 keeps them
  // from being taken for control characters and leaves them to the UTF-8 check.
  if (std::ranges::any_of(text, [](char c) { return c >= 0 && c < 0x20; }) ||
      !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    return fw::fail("the host program's path cannot be written into a menu entry: " + text);
  }
  std::vector<ActionFile> files;
  for (const auto& action : menu_actions())
    files.push_back(nautilus_script(data_home, host, action));
  for (const auto& action : menu_actions()) files.push_back(nemo_action(data_home, host, action));
  for (const FileKind* kind : file_kinds()) files.push_back(dolphin_menu(data_home, host, *kind));
  return files;
}

// Writes first and removes afterwards, stopping at the first failure. What was done up to then
// stays, and another run skips the finished files through same_file and goes on. With an empty
// list the first loop does nothing and every marked file that is found goes.
fw::Status sync_action_files(const fs::path& data_home, const std::vector<ActionFile>& wanted) {
  std::set<fs::path> keep;
  for (const auto& file : wanted) {
    // Noted before the comparison, so that a file already up to date is kept by the removal below
    // as well.
    keep.insert(file.path);
    if (same_file(file.path, file)) continue;
    std::error_code error;
    fs::create_directories(file.path.parent_path(), error);
    if (error) {
      return fw::fail("cannot create " + file.path.parent_path().string() + ": " + error.message());
    }
    if (auto written = write_file_atomically(file.path, file.content, file.mode); !written) {
      return written;
    }
  }
  for (const auto& path : present_files(data_home)) {
    // Plain path comparison is enough, because the wanted and the found paths start from the same
    // folder functions. `data_home` must be the one the list was built with.
    if (keep.contains(path)) continue;
    // A file that vanished since the search is already in the wanted state, so ENOENT is no
    // failure.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      return fw::fail("cannot remove " + path.string() + ": " + std::strerror(errno));
    }
  }
  // Has to follow the removals, since only they can leave a script folder empty.
  remove_empty_script_folders(data_home);
  return {};
}

}  // namespace standin
