/*
 * Moves a log file that has outgrown its limit aside under a name stamped with the UTC time, after
 * making sure its folder exists and is private. A rotated file already holding that name is first
 * moved to a free backup name, since a rename would replace it. Rotation belongs before the log is
 * opened: a descriptor opened earlier would go on writing to the renamed file.
 */
#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "fw/log.h"

namespace fw::log {

namespace fs = std::filesystem;

namespace {

// "2025-01-31_14-05-09" in UTC.
std::string rotation_stamp(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  // floor rounds down even before 1970, which keeps the time of day from going negative.
  const auto seconds = floor<std::chrono::seconds>(now);
  const auto day = floor<days>(seconds);
  const year_month_day date{day};
  const hh_mm_ss time{seconds - day};
  return fmt::format("{:04}-{:02}-{:02}_{:02}-{:02}-{:02}", int{date.year()},
                     unsigned{date.month()}, unsigned{date.day()}, time.hours().count(),
                     time.minutes().count(), time.seconds().count());
}

// Looks at the entry itself, so a dangling symbolic link counts as existing and its name as taken.
Result<bool> exists_no_follow(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  // A missing file may be reported through the error code as well; that is an answer here, not a
  // failure.
  if (ec && ec != std::errc::no_such_file_or_directory) {
    return fail("cannot check " + path.string() + ": " + ec.message());
  }
  return !ec && fs::exists(status);
}

// The first of "<path>.bak", "<path>.bak.2", ... that is free: an older ".bak" is a rotated log
// as well and must survive.
Result<fs::path> free_backup_name(const fs::path& path) {
  for (int n = 1;; ++n) {
    fs::path candidate = path;
    candidate += n == 1 ? std::string(".bak") : ".bak." + std::to_string(n);
    auto taken = exists_no_follow(candidate);
    if (!taken) return fail(taken.error());
    if (!*taken) return candidate;
  }
}

// An existing file at `to` would be replaced silently, so the caller checks that the name is free.
Status move(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) {
    return fail("cannot move " + from.string() + " to " + to.string() + ": " + ec.message());
  }
  return {};
}

// The log tells what the user worked on: only the user may list or read it, also when an
// older version made the folder open to others.
Status make_log_folder(const fs::path& folder) {
  std::error_code ec;
  // Only the parents are made here, with default permissions; the log folder itself gets 0700 from
  // mkdir.
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
  if (ec) return fail("cannot create log folder " + folder.string() + ": " + ec.message());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail("cannot create log folder " + folder.string() + ": " + std::strerror(errno));
  }
  struct stat info {};
  // EEXIST says only that something has the name. lstat does not follow links, so a link to a
  // folder is refused too.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return fail("cannot create log folder " + folder.string() + ": not a folder");
  }
  // A folder at 0755 has 055 in common with 077 and is cut to 0700; the owner's bits are kept as
  // they are.
  if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), info.st_mode & 0700) != 0) {
    return fail("cannot make log folder " + folder.string() + " private: " + std::strerror(errno));
  }
  return {};
}

}  // namespace

Status rotate_log_file(const fs::path& folder, std::string_view name, std::uintmax_t max_bytes,
                       const Clock& clock) {
  if (auto made = make_log_folder(folder); !made) return made;
  std::error_code ec;

  const fs::path file = folder / (std::string(name) + ".log");
  auto present = exists_no_follow(file);
  if (!present) return fail(present.error());
  if (!*present) return {};

  const auto size = fs::file_size(file, ec);
  if (ec) return fail("cannot read the size of log file " + file.string() + ": " + ec.message());
  // The limit itself is still allowed: with max_bytes 1000, a file of 1000 bytes stays and one of
  // 1001 is moved.
  if (size <= max_bytes) return {};

  const auto now = clock ? clock() : std::chrono::system_clock::now();
  const fs::path rotated = folder / (std::string(name) + "_" + rotation_stamp(now) + ".log");
  auto taken = exists_no_follow(rotated);
  if (!taken) return fail(taken.error());
  // Stamps are whole seconds, so two rotations within one second want the same name. The earlier
  // file becomes "<name>_<stamp>.log.bak"; if that move fails, the current log has not been
  // touched.
  if (*taken) {
    auto backup = free_backup_name(rotated);
    if (!backup) return fail(backup.error());
    if (auto moved = move(rotated, *backup); !moved) return moved;
  }
  return move(file, rotated);
}

}  // namespace fw::log
