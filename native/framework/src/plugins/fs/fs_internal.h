#pragma once
// Pieces shared by the file-system plugin's source files; not part of the framework's API.
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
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
// Copies the whole of `from` into `to` (both open), from where each stands.
Status copy_bytes(int from, int to, std::string_view shown_from, std::string_view shown_to);

// A whole read answered as raw bytes is sent from the open file as the page takes it, so only
// the page holds it whole: the limit only keeps one page from taking the shared web process down.
inline constexpr std::uint64_t kMaxBytesRead = std::uint64_t{1} << 30;
// The text of a whole read refused for its size.
std::string too_large(std::string_view path, std::uint64_t limit);

// Opens a path a page named without ever waiting: only regular files and folders are opened
// (a FIFO or a device is refused at once), and a file opened for writing loses its set-user-id
// and set-group-id bits.
Result<UniqueFd> open_named_file(const std::filesystem::path& real, int flags, mode_t mode,
                                 std::string_view shown);

// The metadata object pages get from stat, lstat and fstat.
Result<json> file_info(int dir_fd, const char* path, bool follow, std::string_view shown);

// ------------------------------------------------------------------ whole-file writes

struct WriteOptions {
  bool append = false;
  bool create = true;
  bool create_new = false;
  mode_t mode = 0666;
};
// The write options of a call: `append`, `create`, `createNew` and `mode`.
Result<WriteOptions> write_options(const Args& args);

// Writes all of `source` to the checked file `real` (`shown` as the page named it). Without
// `append` the new content replaces the file in one step (rename), keeping the file's
// permission bits; with `createNew` an existing file is refused before anything is read.
// Errors read like those of a direct write: "failed to open <path>: File exists", ...
Status write_whole_file(const std::filesystem::path& real, const std::string& shown,
                        const WriteOptions& options, CallBody& source);

// The same write in steps, for content that arrives in several parts: begin (the target is
// opened and checked), add each part, finish (the content takes the target's place). A write
// dropped before it is finished leaves no file of its own and frees a name it took.
struct PendingWrite {
  PendingWrite() = default;
  PendingWrite(const PendingWrite&) = delete;
  PendingWrite& operator=(const PendingWrite&) = delete;
  ~PendingWrite();

  std::mutex mutex;  // one part at a time
  std::filesystem::path real;
  std::string shown;
  UniqueFd out;                     // the temporary file, or the target when appending
  std::filesystem::path temporary;  // none when appending
  struct stat target {};            // the target as it was opened
  bool created = false;             // the write made the target's name
  bool finished = false;
};
Result<std::shared_ptr<PendingWrite>> begin_write(const std::filesystem::path& real,
                                                  const std::string& shown,
                                                  const WriteOptions& options);
Status add_to_write(PendingWrite& write, CallBody& source);
Status finish_write(PendingWrite& write);

// Writes all of `source` to `fd` where it stands; the count written.
Result<std::uint64_t> write_body(CallBody& source, int fd, const std::string& shown);

// Bytes already in memory (a JSON bridge call's data) as a body to write.
class BytesBody : public CallBody {
 public:
  explicit BytesBody(std::string_view bytes) : bytes_(bytes) {}
  Result<std::size_t> read(std::span<char> into) override;

 private:
  std::string_view bytes_;
  std::size_t done_ = 0;
};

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

struct State;

// The scope of a call's paths for `access`: its allow and deny entries (path entries
// {"path": pattern} or plain pattern texts) with variables mapped to folders, what the user chose
// for the calling window, and for writing never a protected folder.
PathScope call_scope(const State& state, const Call& call, PathAccess access);
// Whether an entry may be renamed or removed: never a protected folder, nor one that holds one.
Status movable(const State& state, const std::filesystem::path& real, const std::string& shown);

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

// Moves the entry at `from` (checked paths; `shown_*` as the page named them) to `to` unless an
// entry of any kind, a dangling link too, stands there: false then, with nothing changed. Across
// file systems a regular file is copied into `to`'s folder as a file without a name (else under
// a private hidden name), which then gets the name without replacing, and the source goes; a
// folder is not moved across file systems. An interruption leaves no partial file under `to`.
Result<bool> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                               const std::string& shown_from, const std::string& shown_to);
// Its two steps, for the tests of the ways a file system may lack: within one file system
// (no-replace rename, else a hard link, else an exclusive create renamed over), and the copy
// into `to`'s folder (`nameless`: try a file without a name first), which leaves the source.
// `shown` names the move in errors.
Result<bool> place_within(const std::filesystem::path& from, const std::filesystem::path& to,
                          const std::string& shown);
Result<bool> place_copy(const std::filesystem::path& from, const std::filesystem::path& to,
                        const std::string& shown_from, const std::string& shown, bool nameless);

// Moves the entry at `real` to the user's trash (the freedesktop trash of its file system, as
// the file managers do); where its file system has none, removes it as remove_entry does.
// Answers "trashed" or "deleted".
Result<std::string> trash_entry(const PathScope& scope, const std::filesystem::path& real,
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

using FileResource = std::variant<std::shared_ptr<OpenFile>, std::shared_ptr<LineReader>,
                                  std::shared_ptr<PendingWrite>>;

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

// What a body answers: a JSON value, or raw bytes for a call of the binary path.
using Reply = std::variant<json, CallBytes>;

// The resource `rid` of the calling window, when it is one of the kind `Resource`; else
// "invalid resource id <rid>".
std::string bad_rid(std::uint64_t rid);
template <class Resource>
Result<std::shared_ptr<Resource>> resource(State& state, const Call& call, const Args& args);

// Runs `body` for the call on a worker thread (the host's) and settles the call from it: for the
// commands that make a resource, which take the calling window's owner on the main thread first,
// and for those that may answer raw bytes.
using Body = std::move_only_function<Result<Reply>(State&, const Call&)>;
void on_worker(const std::shared_ptr<State>& state, Call&& call, Body body);
// A row of `commands` whose body runs through on_worker.
void add_worker_command(Commands& commands, const std::shared_ptr<State>& state, const char* name,
                        std::function<Result<Reply>(State&, const Call&)> body);

template <class Resource>
Result<std::shared_ptr<Resource>> resource(State& state, const Call& call, const Args& args) {
  const auto rid = FW_TRY(args.get<ResourceId>("rid")).value;
  auto found = state.find(call.window_label(), rid);
  if (!found || !std::holds_alternative<std::shared_ptr<Resource>>(*found)) {
    return fail(bad_rid(rid));
  }
  return std::get<std::shared_ptr<Resource>>(*found);
}

// The command families, each from the file that holds its bodies.
void add_path_commands(Commands& commands, const std::shared_ptr<State>& state);
void add_handle_commands(Commands& commands, const std::shared_ptr<State>& state);
void add_watch_commands(Commands& commands, const std::shared_ptr<State>& state);
// Ends the watches of a window, or one of them (false when the window has no such watch).
void drop_watches(State& state, const std::string& label);
bool drop_watch(State& state, const std::string& label, std::uint64_t rid);

}  // namespace fw::fs_detail
