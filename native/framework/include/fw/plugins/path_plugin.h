#pragma once
// The path plugin: lexical path functions for pages and the user's and application's base
// directories, named by the numbers of the page API's base-directory enum. The file-system
// plugin resolves its `baseDir` options and its scope variables through the same table.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/folders.h"
#include "fw/path_scope.h"
#include "fw/plugin.h"
#include "fw/result.h"

namespace fw {

// The numbers are part of the page API (src/framework/path.ts): never renumber one.
enum class BaseDirectory : int {
  Audio = 1,
  Cache = 2,
  Config = 3,
  Data = 4,
  LocalData = 5,
  Document = 6,
  Download = 7,
  Picture = 8,
  Public = 9,
  Video = 10,
  Resource = 11,
  Temp = 12,
  AppConfig = 13,
  AppData = 14,
  AppLocalData = 15,
  AppCache = 16,
  AppLog = 17,
  Desktop = 18,
  Executable = 19,
  Font = 20,
  Home = 21,
  Runtime = 22,
  Template = 23,
};

// The folder of every base directory this machine has. A directory the desktop does not
// define (no runtime folder, say) is simply absent.
using BaseDirectories = std::map<BaseDirectory, std::filesystem::path>;

// Builds the table from the application's folders and the desktop's user folders (XDG user
// directories, with the usual names below the home folder where the desktop names none).
BaseDirectories base_directories(const Folders& folders);

// The folder of `number`, or the text the page gets for an unknown or missing directory.
Result<std::filesystem::path> base_directory(const BaseDirectories& table, std::int64_t number);

// The scope variables ("HOME" for "$HOME", "APPDATA" for "$APPDATA", ...) of the table.
PathScope::Variables scope_variables(const BaseDirectories& table);

// Lexical path functions on "/"-separated paths; none of them touches the disk.
namespace paths {

bool is_absolute(std::string_view path);
// Removes empty and "." components and folds "name/.." pairs; a ".." that would climb above
// the root of an absolute path is dropped, one of a relative path is kept. No trailing "/".
// The empty path normalises to ".".
std::string normalize(std::string_view path);
// Joins the parts with "/"; a part that is absolute starts over. The result is normalised.
std::string join(const std::vector<std::string>& parts);
// Like join, made absolute against `base` (the working folder) when no part is absolute.
std::string resolve(const std::vector<std::string>& parts, std::string_view base);
// The last component (trailing "/" ignored); without `ext` when the name ends with it and is
// longer. Fails for a path that has no component ("" or "/").
Result<std::string> basename(std::string_view path, std::optional<std::string_view> ext = {});
// Everything before the last component: "/a" for "/a/b", "/" for "/a", "." for "a". Fails
// for a path that has no component.
Result<std::string> dirname(std::string_view path);
// The text after the last "." of the last component, without the dot; "" for "name.". Fails
// when the name has no "." other than a leading one ("README", ".profile").
Result<std::string> extname(std::string_view path);

}  // namespace paths

class PathPlugin : public Plugin {
 public:
  PathPlugin();  // takes its table from the application at set-up
  explicit PathPlugin(BaseDirectories table);

  std::string_view name() const override { return "path"; }
  Status setup(App& app) override;

 private:
  BaseDirectories table_;
  bool fixed_ = false;
};

}  // namespace fw
