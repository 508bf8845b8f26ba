#pragma once
// Places a window may reach beyond its configured scopes because the user chose them there: a
// file picked in a dialog, dropped on the window or handed over by the file manager, a folder
// picked in a dialog. Only native code that saw the user's choice adds a grant; no page command
// can. A grant lasts until the window of its label goes (or the program ends).
//
// What a grant reaches:
// - a chosen file: reading it; its folder, with everything below it: reading and writing (the
//   outputs made from it go there), unless that folder is the root of the file system;
// - a chosen folder: reading and writing it with everything below it;
// - a path chosen to save to: reading and writing that one path.
// Folders registered as protected (the program's own tools, update staging) are never granted:
// a choice inside one, or a save path inside one, adds nothing; the deny patterns keep every
// grant from writing into them, and `holds_protected` tells commands that rename or remove an
// entry whether it is a protected folder or lies above one.
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fw {

enum class PathAccess { Read, Write };

class PathGrants {
 public:
  // Registers a folder nothing may be granted in, moved or removed; its links are resolved.
  void protect(const std::filesystem::path& folder);

  // Each answers whether anything was granted.
  bool grant_file(const std::string& label, const std::filesystem::path& file);
  bool grant_folder(const std::string& label, const std::filesystem::path& folder);
  bool grant_save(const std::string& label, const std::filesystem::path& path);
  // Grants every entry of a list of chosen paths: folders as folders, anything else as a file.
  void grant_chosen(const std::string& label, const std::vector<std::string>& paths);

  void drop(const std::string& label);

  // Glob patterns (already escaped) of what `label` may reach for `access`.
  std::vector<std::string> allow_patterns(const std::string& label, PathAccess access) const;
  // Glob patterns of the protected folders and everything below them.
  std::vector<std::string> deny_patterns() const;
  // Whether the resolved path `real` is a protected folder, lies inside one, or holds one.
  bool holds_protected(const std::filesystem::path& real) const;

 private:
  struct Entry {
    std::filesystem::path path;  // resolved
    bool tree = false;           // the path and everything below it
    bool write = false;
  };
  bool add(const std::string& label, Entry entry);
  bool inside_protected(const std::filesystem::path& real) const;

  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> protected_;
  std::map<std::string, std::vector<Entry>> grants_;
};

}  // namespace fw
