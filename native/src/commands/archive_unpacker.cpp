/*
 * Unpacks a tar stream through libarchive into a randomly named staging folder next to the
 * destination, then moves that folder into place with a single rename. The two public unpack calls
 * differ in how they open the reader and meet in unpack(), which resolves the destination, creates
 * the staging folder, hands each header to a Writer and calls its finish() after the last one. The
 * Writer keeps running totals plus lists of links and folders, because link chains and folder
 * modes can be settled only once the whole tree exists. An early return leaves the cleanup to the
 * Staging guard.
 */
#include "commands/archive_unpacker.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/archive_paths.h"
#include "commands/tool_paths.h"
#include "commands/unpack_fs.h"
#include "fw/log.h"
#include "log_target.h"

namespace vantorel::unpack {
namespace {

namespace fs = std::filesystem;
using Components = std::vector<std::string>;

// More links in one chain than this and the kernel gives up too (ELOOP).
constexpr int kMaxLinkHops = 40;

// What is kept of an entry's permission bits: no set-id or sticky bit (set-id entries are
// refused anyway), and no write permission for group or others.
constexpr mode_t kKeptModeBits = 0755;

struct ArchiveFree {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
using Reader = std::unique_ptr<archive, ArchiveFree>;

// libarchive returns null when it recorded no text, and a string cannot be built from null, hence
// the fallback.
std::string archive_error(archive* reader) {
  const char* text = archive_error_string(reader);
  return printable_name(text != nullptr ? text : "unknown error");
}

std::string quoted(std::string_view raw_name) {
  return "\"" + printable_name(raw_name) + "\"";
}

fw::Status refuse(std::string_view raw_name, const std::string& reason) {
  return fw::fail("cannot unpack " + quoted(raw_name) + ": " + reason);
}

fw::Status too_large(const std::string& reason) {
  return fw::fail("cannot unpack the archive: " + reason);
}

// Picks the largest unit that divides the size evenly: 2 << 30 gives "2 GiB", 1536 << 20 gives
// "1536 MiB" because it is no whole number of GiB, and 1000 gives "1000 bytes".
std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  if (bytes % kGiB == 0) return std::to_string(bytes / kGiB) + " GiB";
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string folder_error(int cause) {
  // Depending on the open flags, the kernel reports a symbolic link found where a folder was
  // wanted with either of these codes, so both get the same text.
  if (cause == ELOOP || cause == ENOTDIR) {
    return "a folder on its path is a symbolic link or a file";
  }
  return os_error_text(cause);
}

// Writes the entries of one archive below an open staging folder.
class Writer {
 public:
  Writer(int staging, const Limits& limits) : staging_(staging), limits_(limits) {}

  fw::Status entry(archive* reader, archive_entry* entry);
  // After the last entry: checks every link chain and gives folders their modes.
  fw::Status finish();

 private:
  // Opens the folder made of the first `count` components, creating missing ones.
  std::expected<fw::UniqueFd, int> folder(const Components& components, std::size_t count,
                                          bool create) const;
  // Clears the place of a new file or link: an earlier entry of that name is removed.
  fw::Status clear_spot(int parent, const std::string& leaf, std::string_view raw_name) const;
  fw::Status make_folder(const Components& path, std::string_view raw_name, mode_t mode);
  fw::Status make_symlink(const Components& path, std::string_view raw_name, archive_entry* entry);
  fw::Status make_hard_link(const Components& path, std::string_view raw_name,
                            std::string_view raw_target);
  fw::Status write_file(archive* reader, archive_entry* entry, const Components& path,
                        std::string_view raw_name);
  // Follows `link` through the staged tree as the kernel would; false when it leaves it.
  fw::Result<bool> resolves_inside(const Components& link) const;
  // Fails once the archive has unpacked to more than its ratio allows.
  fw::Status within_ratio(archive* reader) const;

  // Borrowed: unpack() owns the descriptor and keeps it open longer than the Writer lives.
  int staging_;
  // A reference, so the Limits object must outlive the Writer.
  const Limits& limits_;
  std::size_t entries_ = 0;
  // Sum of the sizes the file headers declare, not of the bytes written. A file that a later entry
  // replaces still counts.
  std::uint64_t bytes_ = 0;
  // Links to follow in finish(). A path may since have been replaced by a plain file, which then
  // resolves as an ordinary name.
  std::vector<Components> links_;
  // Folders that have an entry of their own, with the mode to set in finish(). Parents created
  // only on the way to another entry are not listed.
  std::vector<std::pair<Components, mode_t>> folders_;
};

// Walks down one component at a time, each opened relative to the one before. For a/b/c.txt with a
// count of 2 it opens a, then b. A count of 0 returns a fresh descriptor of the staging folder
// itself, so the caller can close the result without closing staging_.
std::expected<fw::UniqueFd, int> Writer::folder(const Components& components, std::size_t count,
                                                bool create) const {
  fw::UniqueFd current(::openat(staging_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!current) return std::unexpected(errno);
  for (std::size_t i = 0; i < count; ++i) {
    auto next = open_folder(current.get(), components[i], create);
    if (!next) return std::unexpected(next.error());
    current = std::move(*next);
  }
  return current;
}

fw::Status Writer::clear_spot(int parent, const std::string& leaf,
                              std::string_view raw_name) const {
  struct stat info {};
  if (::fstatat(parent, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return refuse(raw_name, os_error_text(errno));
  }
  if (S_ISDIR(info.st_mode)) return refuse(raw_name, "a folder of the archive has that name");
  // Removes the name, not the data: a file that is also hard-linked elsewhere in the tree keeps
  // its content there, and a symbolic link goes without its target being touched.
  if (::unlinkat(parent, leaf.c_str(), 0) != 0) return refuse(raw_name, os_error_text(errno));
  return {};
}

// Filter 0 counts the bytes on the decompressed side, filter -1 the raw bytes read from the
// source. With the default limits, 20 MiB out of 100 KiB gives 204 and fails, out of 110 KiB gives
// 186 and passes, and 10 MiB passes whatever was read, being under the floor.
fw::Status Writer::within_ratio(archive* reader) const {
  const auto unpacked = archive_filter_bytes(reader, 0);
  const auto read = archive_filter_bytes(reader, -1);
  // Before anything was read there is no ratio to judge, and the division below needs a divisor
  // above zero.
  if (unpacked < 0 || read <= 0) return {};
  const auto out = static_cast<std::uint64_t>(unpacked);
  if (out > limits_.ratio_floor && out / static_cast<std::uint64_t>(read) >= limits_.max_ratio) {
    return too_large("it unpacks to more than " + std::to_string(limits_.max_ratio) +
                     " times its size");
  }
  return {};
}

fw::Status Writer::entry(archive* reader, archive_entry* entry) {
  // Counted before any other check, so refused names and "./" entries use up the limit too. With a
  // limit of 200000 the 200001st entry fails.
  if (++entries_ > limits_.max_entries) {
    return too_large("it holds more than " + std::to_string(limits_.max_entries) + " entries");
  }
  if (auto within = within_ratio(reader); !within) return within;
  const char* raw = archive_entry_pathname(entry);
  if (raw == nullptr) return fw::fail("cannot unpack an entry without a name");
  const std::string_view raw_name(raw);
  auto path = entry_components(raw_name);
  if (!path) return refuse(raw_name, path.error());

  const mode_t mode = archive_entry_mode(entry);
  // Stands before the "./" shortcut and the hard link branch, so no kind of entry gets past it.
  if ((mode & (S_ISUID | S_ISGID)) != 0) {
    return refuse(raw_name, "it has the set-user-id or set-group-id bit");
  }
  const auto type = archive_entry_filetype(entry);
  if (type == AE_IFCHR || type == AE_IFBLK || type == AE_IFIFO || type == AE_IFSOCK) {
    return refuse(raw_name, "it is a device file, FIFO or socket");
  }
  if (path->empty()) return {};  // "./": the destination itself

  // libarchive reports a hard link through this field and not as a file type, so it has to be
  // asked before the switch, whose default case would write the entry as a file of its own.
  if (const char* target = archive_entry_hardlink(entry)) {
    return make_hard_link(*path, raw_name, target);
  }
  switch (type) {
    case AE_IFDIR:
      return make_folder(*path, raw_name, mode);
    case AE_IFLNK:
      return make_symlink(*path, raw_name, entry);
    default:  // regular files, and types we do not know, are written as files
      return write_file(reader, entry, *path, raw_name);
  }
}

fw::Status Writer::make_folder(const Components& path, std::string_view raw_name, mode_t mode) {
  auto made = folder(path, path.size(), true);
  if (!made) return refuse(raw_name, folder_error(made.error()));
  // Modes come last: a read-only folder must still take its contents.
  folders_.emplace_back(path, mode & kKeptModeBits);
  return {};
}

fw::Status Writer::make_symlink(const Components& path, std::string_view raw_name,
                                archive_entry* entry) {
  const char* target = archive_entry_symlink(entry);
  if (target == nullptr || *target == '\0') return refuse(raw_name, "the link has no target");
  // A relative target starts from the link's own folder, so the target of a/b/link is judged from
  // a/b and not from the top of the tree.
  const Components folder_part(path.begin(), path.end() - 1);
  if (!link_target_inside(folder_part, target)) {
    return refuse(raw_name, "the symbolic link leads out of the destination");
  }
  auto parent = folder(path, path.size() - 1, true);
  if (!parent) return refuse(raw_name, folder_error(parent.error()));
  if (auto cleared = clear_spot(parent->get(), path.back(), raw_name); !cleared) return cleared;
  if (::symlinkat(target, parent->get(), path.back().c_str()) != 0) {
    return refuse(raw_name, os_error_text(errno));
  }
  // Where the link really leads is known only after the last entry: a later one may put another
  // link on the target's path. finish() therefore follows it again through the finished tree.
  links_.push_back(path);
  return {};
}

// Unlike a symbolic link's target, the target here is a name counted from the top of the archive.
// It must already be in the staging tree, so an entry that comes later in the archive cannot be
// linked to.
fw::Status Writer::make_hard_link(const Components& path, std::string_view raw_name,
                                  std::string_view raw_target) {
  auto target = entry_components(raw_target);
  if (!target) return refuse(raw_name, "the hard link's target: " + target.error());
  if (target->empty()) return refuse(raw_name, "the hard link has no target");
  // Without this return, clear_spot() would delete the file and linkat() would then find nothing
  // to link.
  if (*target == path) return {};  // a link to itself changes nothing
  // Opened without creating, so a target in a missing folder is an error and leaves no empty
  // folders.
  auto target_parent = folder(*target, target->size() - 1, false);
  if (!target_parent) {
    return refuse(raw_name, "the hard link's target is not an earlier entry of the archive");
  }
  struct stat info {};
  if (::fstatat(target_parent->get(), target->back().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      S_ISDIR(info.st_mode)) {
    return refuse(raw_name, "the hard link's target is not an earlier file of the archive");
  }
  auto parent = folder(path, path.size() - 1, true);
  if (!parent) return refuse(raw_name, folder_error(parent.error()));
  if (auto cleared = clear_spot(parent->get(), path.back(), raw_name); !cleared) return cleared;
  // Flags 0: a link to a symbolic link links the link itself, never what it points to.
  if (::linkat(target_parent->get(), target->back().c_str(), parent->get(), path.back().c_str(),
               0) != 0) {
    return refuse(raw_name, os_error_text(errno));
  }
  // A symbolic link's target is read from its new place, which may lead elsewhere.
  if (S_ISLNK(info.st_mode)) links_.push_back(path);
  return {};
}

fw::Status Writer::write_file(archive* reader, archive_entry* entry, const Components& path,
                              std::string_view raw_name) {
  const auto declared = archive_entry_size_is_set(entry) != 0 ? archive_entry_size(entry) : 0;
  // Added up before the file is created, so with a 2 GiB limit and files of 1.5 and 0.6 GiB the
  // second is refused before a byte of it is written. A negative size counts as 0; cast as it is,
  // -1 would become 2^64 - 1.
  bytes_ += static_cast<std::uint64_t>(std::max<la_int64_t>(declared, 0));
  if (bytes_ > limits_.max_bytes) {
    return too_large("its files add up to more than " + size_text(limits_.max_bytes));
  }
  auto parent = folder(path, path.size() - 1, true);
  if (!parent) return refuse(raw_name, folder_error(parent.error()));
  if (auto cleared = clear_spot(parent->get(), path.back(), raw_name); !cleared) return cleared;
  // O_EXCL makes the open fail if the name exists, even as a dangling link, so the data lands in a
  // new file. The mode 0600 holds only while writing; the umask would cut a mode given here,
  // whereas the fchmod() below sets it exactly.
  fw::UniqueFd file(::openat(parent->get(), path.back().c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file) return refuse(raw_name, os_error_text(errno));

  // The end of the furthest data block so far, compared with the declared size after the loop.
  la_int64_t end = 0;
  for (;;) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int got = archive_read_data_block(reader, &block, &size, &offset);
    if (got == ARCHIVE_EOF) break;
    // The codes are ordered: ARCHIVE_WARN is -20 and real failures lie below it, so a block that
    // comes with a warning is still written.
    if (got < ARCHIVE_WARN) return refuse(raw_name, archive_error(reader));
    // Asked again for each block, since a single huge entry would otherwise fill the disk before
    // the next header is reached.
    if (auto within = within_ratio(reader); !within) return within;
    const auto* bytes = static_cast<const char*>(block);
    std::size_t done = 0;
    // Blocks carry their own offset, and the gaps between them stay holes that read as zeros. If a
    // block of 10240 bytes at offset 1048576 is written only up to 4096, the next round writes the
    // other 6144 at 1052672.
    while (done < size) {
      const ssize_t wrote = ::pwrite(file.get(), bytes + done, size - done,
                                     static_cast<off_t>(offset) + static_cast<off_t>(done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) return refuse(raw_name, os_error_text(errno));
      done += static_cast<std::size_t>(wrote);
    }
    end = std::max(end, offset + static_cast<la_int64_t>(size));
  }
  // A sparse file may end in a hole that no data block covers.
  if (archive_entry_size_is_set(entry) != 0 && archive_entry_size(entry) > end) {
    if (::ftruncate(file.get(), static_cast<off_t>(archive_entry_size(entry))) != 0) {
      return refuse(raw_name, os_error_text(errno));
    }
  }
  // Only bits that are in both survive: 0777 becomes 0755 and 0664 becomes 0644.
  if (::fchmod(file.get(), archive_entry_mode(entry) & kKeptModeBits) != 0) {
    return refuse(raw_name, os_error_text(errno));
  }
  timespec when{};
  when.tv_sec = archive_entry_mtime(entry);
  when.tv_nsec = archive_entry_mtime_nsec(entry);
  // libarchive also returns 0 for a time that is not set. Both cases are stored as one second past
  // the epoch, so no file ends up with a time of zero.
  if (when.tv_sec == 0 && when.tv_nsec == 0) when.tv_sec = 1;
  const std::array<timespec, 2> times{when, when};
  // Comes after the last write, which would otherwise move the modification time to now.
  if (::futimens(file.get(), times.data()) != 0) return refuse(raw_name, os_error_text(errno));
  return {};
}

// Keeps the names still to walk in `pending` and the place arrived at in `reached`. Take a/x
// pointing to ../b/y and b/y pointing to ../../z: at a/x the link's name is dropped, leaving a,
// then ".." empties `reached` and b, y are walked. b/y is a link again, leaving b; its first ".."
// empties `reached`, the second finds nothing to drop, and the answer is false.
fw::Result<bool> Writer::resolves_inside(const Components& link) const {
  std::deque<std::string> pending(link.begin(), link.end());
  Components reached;
  bool beyond_tree = false;  // past a name that does not exist: nothing further can be a link
  int hops = 0;
  while (!pending.empty()) {
    std::string part = std::move(pending.front());
    pending.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // `reached` is empty at the top of the staged tree, so one more ".." would step into the
      // destination's parent.
      if (reached.empty()) return false;
      reached.pop_back();
      continue;
    }
    reached.push_back(part);
    if (beyond_tree) continue;
    // Every name before the last was already found not to be a link when it was reached, so the
    // kernel follows none on the way and AT_SYMLINK_NOFOLLOW covers the last.
    const std::string here = join(reached, reached.size());
    struct stat info {};
    if (::fstatat(staging_, here.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) return fw::fail(os_error_text(errno));
      // From here only the text counts. A target of missing/../../x still uses up its ".." parts
      // and is found to leave the tree.
      beyond_tree = true;
      continue;
    }
    if (!S_ISLNK(info.st_mode)) continue;
    // Links that point at each other end here too, and are refused like links that lead outside.
    if (++hops > kMaxLinkHops) return false;
    // readlinkat() adds no terminator and returns the length, to which the string is cut below.
    std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
    const ssize_t length = ::readlinkat(staging_, here.c_str(), target.data(), target.size());
    if (length < 0) return fw::fail(os_error_text(errno));
    target.resize(static_cast<std::size_t>(length));
    if (target.empty() || target.front() == '/') return false;
    // A relative target replaces the link's own name and continues from its folder.
    reached.pop_back();
    Components parts;
    std::size_t start = 0;
    while (start <= target.size()) {
      auto stop = target.find('/', start);
      if (stop == std::string::npos) stop = target.size();
      parts.push_back(target.substr(start, stop - start));
      start = stop + 1;
    }
    // The target's parts go in front, because they must be walked before whatever followed the
    // link in the path.
    pending.insert(pending.begin(), parts.begin(), parts.end());
  }
  return true;
}

// Links are checked first, while the folders can still be searched; a folder mode without the
// execute bit could block the lookups.
fw::Status Writer::finish() {
  for (const auto& link : links_) {
    auto inside = resolves_inside(link);
    const std::string name = join(link, link.size());
    if (!inside) return refuse(name, "cannot follow the symbolic link: " + inside.error());
    if (!*inside) {
      return refuse(name, "the symbolic link leads out of the destination through other links");
    }
  }
  // A folder after its contents: descending order of the path text.
  std::vector<std::pair<std::string, std::size_t>> order;
  for (std::size_t i = 0; i < folders_.size(); ++i) {
    order.emplace_back(join(folders_[i].first, folders_[i].first.size()), i);
  }
  // "a/b" sorts above "a" and so gets its mode first. The other way round, an "a" without the
  // execute bit could no longer be entered to open "a/b".
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a > b; });
  for (const auto& [name, index] : order) {
    const auto& [path, mode] = folders_[index];
    auto opened = folder(path, path.size(), false);
    if (!opened) return refuse(name, folder_error(opened.error()));
    if (::fchmod(opened->get(), mode) != 0) return refuse(name, os_error_text(errno));
  }
  return {};
}

// Where the destination goes: its parent folder, opened, and its own name in it.
struct Placement {
  // The staging folder, the final rename and the cleanup all work relative to this descriptor, so
  // it has to stay open until the Staging guard has run.
  fw::UniqueFd parent;
  std::string leaf;
  fs::path shown;
};

// "/opt/x/" has an empty last part, which would leave no name for the destination; it becomes
// "/opt/x". The root "/" stays as it is.
fs::path without_trailing_separator(fs::path path) {
  path = path.lexically_normal();
  if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) {
    path = path.parent_path();
  }
  return path;
}

fw::Result<Placement> place(const fs::path& root, const fs::path& destination) {
  const std::string refused = "refused to unpack into " + destination.string() + ": ";
  // Looked for in the path as given, since normalising it below would fold the ".." parts away.
  for (const auto& part : destination) {
    if (part == "..") return fw::fail(refused + "the path contains \"..\"");
  }
  std::error_code error;
  const fs::path wanted = without_trailing_separator(fs::absolute(destination, error));
  if (error) return fw::fail(refused + error.message());
  const fs::path root_written = without_trailing_separator(fs::absolute(root, error));
  const fs::path root_real = fs::canonical(root, error);
  if (error) return fw::fail("cannot open the folder " + root.string() + ": " + error.message());

  fs::path relative;
  // The destination may be spelled through the root's links or without them. With /data/t a link
  // to /mnt/t, both /data/t/x and /mnt/t/x give the relative path x, which is then opened from the
  // real root.
  for (const auto& base : {root_written, root_real}) {
    if (!strictly_inside(wanted, base)) continue;
    relative = wanted.lexically_relative(base);
    break;
  }
  if (relative.empty() || relative == ".") {
    return fw::fail(refused + "only folders inside " + root.string() + " may be written");
  }
  Components parts;
  for (const auto& part : relative) {
    if (!part.empty() && part != ".") parts.push_back(part.string());
  }
  fw::UniqueFd current(::open(root_real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!current)
    return fw::fail("cannot open the folder " + root.string() + ": " + os_error_text(errno));
  // Stops before the last part: for x/y/z the folders x and y are opened or created, and z becomes
  // the leaf that install() renames onto. Folders created here stay even if the unpack fails
  // later.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    auto next = open_folder(current.get(), parts[i], true);
    if (!next) return fw::fail(refused + folder_error(next.error()));
    current = std::move(*next);
  }
  return Placement{std::move(current), parts.back(), wanted};
}

// Removes the staging folder unless it was renamed into place.
class Staging {
 public:
  Staging(int parent, std::string name) : parent_(parent), name_(std::move(name)) {}
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  // Runs on every way out of unpack(). After an exchange in install() the staging name holds the
  // old destination, so this also removes replaced content.
  ~Staging() {
    if (kept_) return;
    if (auto removed = remove_tree(parent_, name_); !removed) {
      fw::log::error(kLogTarget, "cannot remove the unpack staging folder " + name_ + ": " +
                                     os_error_text(removed.error()));
    }
  }
  const std::string& name() const { return name_; }
  void keep() { kept_ = true; }

 private:
  int parent_;
  std::string name_;
  bool kept_ = false;
};

// Puts the staged folder at the destination's name: a plain rename when nothing is there, an
// atomic exchange with a folder that is, whose old content then goes.
fw::Status install(Placement& placement, Staging& staging) {
  const int parent = placement.parent.get();
  const char* staged = staging.name().c_str();
  const char* leaf = placement.leaf.c_str();
  // The staging name is free again after this rename, so this is the one path that calls keep().
  if (::renameat2(parent, staged, parent, leaf, RENAME_NOREPLACE) == 0) {
    staging.keep();
    return {};
  }
  if (errno != EEXIST && errno != ENOTEMPTY) {
    return fw::fail("cannot move the unpacked folder to " + placement.shown.string() + ": " +
                    os_error_text(errno));
  }
  if (::renameat2(parent, staged, parent, leaf, RENAME_EXCHANGE) != 0) {
    return fw::fail("cannot replace " + placement.shown.string() + ": " + os_error_text(errno));
  }
  // The staging name now holds the previous content, which the guard removes.
  return {};
}

using Opener = std::function<int(archive*)>;

fw::Status unpack(const Opener& open, const fs::path& root, const fs::path& destination,
                  const Limits& limits) {
  auto placement = place(root, destination);
  if (!placement) return fw::fail(placement.error());
  struct stat existing {};
  // Looks at the name itself, so a symbolic link is refused even if it points to a folder. A name
  // that does not exist passes.
  if (::fstatat(placement->parent.get(), placement->leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) ==
          0 &&
      !S_ISDIR(existing.st_mode)) {
    return fw::fail("cannot unpack into " + placement->shown.string() + ": it is not a folder");
  }

  const std::string staged_name = ".unpack-" + random_suffix();
  if (::mkdirat(placement->parent.get(), staged_name.c_str(), 0700) != 0) {
    return fw::fail("cannot create a staging folder beside " + placement->shown.string() + ": " +
                    os_error_text(errno));
  }
  // Made only after mkdirat() succeeded, so a name that was already taken is never removed. It is
  // declared after the placement and before the open folder, so on return that folder is closed
  // first and the parent descriptor last.
  Staging staging(placement->parent.get(), staged_name);
  auto staged = open_folder(placement->parent.get(), staged_name, false);
  if (!staged) return fw::fail("cannot open the staging folder: " + os_error_text(staged.error()));

  Reader reader(archive_read_new());
  if (!reader) return fw::fail("cannot start the archive reader");
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_filter_bzip2(reader.get());
  archive_read_support_filter_xz(reader.get());
  archive_read_support_filter_zstd(reader.get());
  archive_read_support_format_tar(reader.get());
  if (open(reader.get()) != ARCHIVE_OK) {
    return fw::fail("cannot read the archive: " + archive_error(reader.get()));
  }

  Writer writer(staged->get(), limits);
  for (;;) {
    archive_entry* entry = nullptr;
    // Skips whatever data of the previous entry was not read, so folders and links need no
    // draining.
    const int got = archive_read_next_header(reader.get(), &entry);
    if (got == ARCHIVE_EOF) break;
    if (got < ARCHIVE_WARN) {
      return fw::fail("cannot read the archive: " + archive_error(reader.get()));
    }
    if (auto written = writer.entry(reader.get(), entry); !written) return written;
  }
  if (auto finished = writer.finish(); !finished) return finished;
  // The folder was 0700 while it was being filled. An entry "./" does not set its mode; it is 0755
  // for each archive.
  if (::fchmod(staged->get(), 0755) != 0) {
    return fw::fail("cannot open up the staging folder: " + os_error_text(errno));
  }
  return install(*placement, staging);
}

// Opens `source` for reading without waiting for a writer (a FIFO), and only as a regular file.
fw::Result<fw::UniqueFd> open_source(const fs::path& source) {
  // With O_NONBLOCK, opening a FIFO for reading returns at once even without a writer. The type is
  // then checked on the open descriptor, so the file that was checked is the one that gets read.
  fw::UniqueFd file(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file) return fw::fail(os_error_text(errno));
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return fw::fail(os_error_text(errno));
  if (!S_ISREG(info.st_mode)) {
    return fw::fail("cannot read the archive " + printable_name(source.native()) +
                    ": it is not a regular file");
  }
  // Reads of a regular file never block; clearing the flag keeps them plain all the same.
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

}  // namespace

fw::Result<std::string> read_source(const fs::path& source, std::uint64_t max_bytes) {
  auto file = open_source(source);
  if (!file) return fw::fail(file.error());
  std::string bytes;
  std::array<char, 64 * 1024> chunk{};
  for (;;) {
    const ssize_t got = ::read(file->get(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fw::fail(os_error_text(errno));
    if (got == 0) return bytes;
    // Checked before appending, so the string never grows past the limit, while a file of exactly
    // max_bytes is accepted. Counting what was read also catches a file that grows meanwhile.
    if (bytes.size() + static_cast<std::size_t>(got) > max_bytes) {
      return fw::fail("cannot read the archive " + printable_name(source.native()) +
                      ": it is larger than " + size_text(max_bytes));
    }
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

fw::Status unpack_file(const fs::path& source, const fs::path& root, const fs::path& destination,
                       const Limits& limits) {
  auto file = open_source(source);
  if (!file) return fw::fail(file.error());
  // libarchive does not close a descriptor opened this way; `file` keeps it open until unpack()
  // has returned.
  const int fd = file->get();
  return unpack([fd](archive* reader) { return archive_read_open_fd(reader, fd, 64 * 1024); }, root,
                destination, limits);
}

// libarchive reads straight from the caller's memory, so `bytes` must stay valid and unchanged
// until the call returns.
fw::Status unpack_bytes(std::string_view bytes, const fs::path& root, const fs::path& destination,
                        const Limits& limits) {
  return unpack(
      [bytes](archive* reader) {
        return archive_read_open_memory(reader, bytes.data(), bytes.size());
      },
      root, destination, limits);
}

}  // namespace vantorel::unpack
