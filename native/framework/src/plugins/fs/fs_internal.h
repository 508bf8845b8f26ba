#pragma once
// Pieces shared by the file-system plugin's source files; not part of the framework's API.
#include <gio/gio.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "fw/args.h"
#include "fw/call.h"
#include "fw/command.h"
#include "fw/path_scope.h"
#include "fw/plugins/fs_plugin.h"
#include "fw/result.h"
#include "fw/unique_fd.h"

namespace fw::fs_detail {

using json = nlohmann::json;

// ------------------------------------------------------------------ small helpers

// "failed to <action> <path>: <system error text>" for the current errno.
std::string os_error(std::string_view action, std::string_view path);
std::string os_error(std::string_view action, std::string_view path, int error);

// Whole-buffer I/O that retries short transfers and interruptions. A whole read holds the file
// in memory (and the page gets it in one answer): files past kMaxWholeRead are refused.
inline constexpr std::size_t kMaxWholeRead = std::size_t{256} << 20;
Status write_all(int fd, std::string_view bytes, std::string_view path);
Result<std::string> read_all(int fd, std::string_view path);

// Opens a path a page named without ever waiting: only regular files and folders are opened
// (a FIFO or a device is refused at once), and a file opened for writing loses its set-user-id
// and set-group-id bits.
Result<UniqueFd> open_named_file(const std::filesystem::path& real, int flags, mode_t mode,
                                 std::string_view shown);

// The metadata object pages get from stat, lstat and fstat.
Result<json> file_info(int dir_fd, const char* path, bool follow, std::string_view shown);

// ------------------------------------------------------------------ arguments

// Bytes given as {"base64": "..."}.
Result<std::string> bytes_arg(const Args& args, const char* name);
// The path argument `name`, put below the base directory named by the option `base_option`
// when there is one and the path is relative: the path as refusals and errors show it.
Result<std::string> path_arg(const Args& args, const char* name, const char* base_option,
                             const BaseDirectories& directories);
// The same for a path text taken from elsewhere in the arguments.
Result<std::string> place(const Args& args, std::string given, const char* base_option,
                          const BaseDirectories& directories);
// A file mode option (`mode`), `fallback` when absent.
Result<mode_t> mode_option(const Args& args, mode_t fallback);

// ------------------------------------------------------------------ scope

// The scope of a call: its allow and deny entries (path entries {"path": pattern} or plain
// pattern texts), with variables mapped to folders.
PathScope call_scope(const CommandScope& scope, const PathScope::Variables& variables);

// The file the operation acts on, for `shown` (a path as the page gave it); fails with
// "forbidden path: " and `shown`. Every symbolic link is followed.
Result<std::filesystem::path> allowed(const PathScope& scope, const std::string& shown);
// For operations on an entry itself (lstat, remove, rename): the entry's location with the
// links of its folders resolved but not the entry's own, which must lie in the scope too.
Result<std::filesystem::path> allowed_entry(const PathScope& scope, const std::string& shown);
// A lexical test of an already resolved path against the patterns: no disk access.
bool matches(const PathScope& scope, std::string_view resolved);

// Removes the entry at `real` (a checked path; `shown` as the page named it). A folder that is a
// root of the scope, or holds one, is never removed; with `recursive`, a folder tree goes only
// when the scope allows every entry in it (no hidden entry, no link leading out of the scope),
// else nothing is removed and the refusal names the first such entry.
Status remove_entry(const PathScope& scope, const std::filesystem::path& real,
                    const std::string& shown, bool recursive);

// ------------------------------------------------------------------ resources

struct OpenFile {
  OpenFile(UniqueFd file, std::string path) : fd(std::move(file)), shown(std::move(path)) {}
  std::mutex mutex;  // one operation at a time: reads, writes and seeks share the offset
  UniqueFd fd;
  std::string shown;
};

struct LineReader {
  LineReader(UniqueFd file, std::string path) : fd(std::move(file)), shown(std::move(path)) {}
  std::mutex mutex;
  UniqueFd fd;
  std::string shown;
  std::string pending;  // read but not yet handed out
  bool at_end = false;
};

using FileResource = std::variant<std::shared_ptr<OpenFile>, std::shared_ptr<LineReader>>;

// The resources of one window. Once the window is gone, nothing more is added to it.
struct Owner {
  bool alive = true;
  std::map<std::uint64_t, FileResource> files;
};

class Watch;  // fs_watch.cpp; lives on the main thread only

struct State : std::enable_shared_from_this<State> {
  explicit State(FsHost h);
  void attach(FsHost h);

  FsHost host;
  PathScope::Variables variables;

  std::mutex mutex;  // guards next_id, owners and the owners' files
  std::uint64_t next_id = 1;
  std::map<std::string, std::shared_ptr<Owner>> owners;

  // Main thread only.
  std::map<std::string, std::map<std::uint64_t, std::shared_ptr<Watch>>> watches;
  std::map<std::string, void*> tied_windows;  // label -> the GtkWindow whose end closes them
  // Ties the resources of a window to its end; set by the plugin in the application.
  std::function<void(const std::string& label)> tie;

  std::uint64_t new_id();
  std::shared_ptr<Owner> owner(const std::string& label);
  // Adds a file to a window that is still there; nothing when it is gone.
  std::optional<std::uint64_t> add(const std::shared_ptr<Owner>& owner, FileResource file);
  std::optional<FileResource> find(const std::string& label, std::uint64_t rid);
  bool remove(const std::string& label, std::uint64_t rid);
  void drop_window(const std::string& label);
};

// Runs `body` for the call on a worker thread (the host's) and settles the call from it: for the
// commands that make a resource, which take the calling window's owner on the main thread first.
using Body = std::move_only_function<Result<json>(State&, const Call&)>;
void on_worker(const std::shared_ptr<State>& state, Call&& call, Body body);

// The command families, each from the file that holds its bodies.
void add_path_commands(Commands& commands, const std::shared_ptr<State>& state);
void add_handle_commands(Commands& commands, const std::shared_ptr<State>& state);
void add_watch_commands(Commands& commands, const std::shared_ptr<State>& state);
// Ends the watches of a window, or one of them (false when the window has no such watch).
void drop_watches(State& state, const std::string& label);
bool drop_watch(State& state, const std::string& label, std::uint64_t rid);

}  // namespace fw::fs_detail
