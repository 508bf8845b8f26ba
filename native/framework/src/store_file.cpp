/*
 * Reads, replaces and sets aside the JSON file behind a store, using POSIX calls so that flushing
 * and error codes stay under control. Writing goes to a randomly named temporary file in the
 * target's folder, is flushed, and then takes the target's name in one rename. Reading separates a
 * missing file from one that is there but unusable, because callers move just the latter aside.
 * Temporary files left by an interrupted write share a prefix, by which a later load finds and
 * removes them.
 */
#include "store_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "fw/log.h"
#include "fw/unique_fd.h"
#include "random_hex.h"

namespace fw::store_file {
namespace {

namespace fs = std::filesystem;

std::string errno_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// A single `write` may take fewer bytes than asked. With 10000 bytes to write and 4096 taken, the
// next call asks for the remaining 5904 from offset 4096. An interrupted call is repeated from the
// same offset.
Status write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const auto n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

// Makes the rename itself durable; a folder that cannot be synced costs only that guarantee.
void sync_folder(const fs::path& folder) {
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

std::string temporary_prefix(const fs::path& file) {
  return file.filename().string() + ".tmp-";
}

std::expected<nlohmann::json, ReadError> read(const fs::path& file) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    // Copied at once, since later calls may overwrite `errno`.
    const int error = errno;
    // ENOTDIR means a parent in the path is not a folder, so the file cannot exist there either.
    if (error == ENOENT || error == ENOTDIR) {
      return std::unexpected(ReadError{ReadFailure::Missing, errno_text(error)});
    }
    return std::unexpected(ReadError{ReadFailure::Unreadable, errno_text(error)});
  }
  std::string text;
  char buffer[16384];
  for (;;) {
    const auto n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(ReadError{ReadFailure::Unreadable, errno_text(errno)});
    }
    // End of file. An empty file leaves `text` empty, which is not valid JSON, so it is reported
    // as unreadable rather than as an empty object.
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  // The parser's own message quotes the text it stopped at; that is user data and stays out.
  auto content = nlohmann::json::parse(text, nullptr, false);
  // With exceptions turned off, the parser reports a syntax error as a discarded value.
  if (content.is_discarded()) {
    return std::unexpected(ReadError{ReadFailure::Unreadable, "not valid JSON"});
  }
  if (!content.is_object()) {
    return std::unexpected(ReadError{ReadFailure::Unreadable, "not a JSON object"});
  }
  return content;
}

Result<fs::path> keep_aside(const fs::path& file, std::chrono::system_clock::time_point now) {
  const auto seconds = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  const auto base = file.filename().string() + ".corrupt-" + stamp;
  // The first try uses the plain stamped name, the second adds "-2" and the last "-999".
  for (int attempt = 1; attempt < 1000; ++attempt) {
    auto target = file.parent_path() / (attempt == 1 ? base : fmt::format("{}-{}", base, attempt));
    std::error_code ec;
    // Looks at the entry itself without following links, so a dangling link also counts as taken.
    // The check matters because `rename` silently replaces an existing file.
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    if (::rename(file.c_str(), target.c_str()) != 0) return fail(errno_text(errno));
    return target;
  }
  return fail("no free name to keep the file aside");
}

void keep_aside_logged(const fs::path& file, const std::string& reason,
                       const std::string& outcome) {
  auto kept = keep_aside(file, std::chrono::system_clock::now());
  log::error("fw::store",
             kept ? fmt::format("store file {} could not be read ({}); kept aside as {}; {}",
                                file.string(), reason, kept->filename().string(), outcome)
                  : fmt::format("store file {} could not be read ({}) nor moved aside ({}); {}",
                                file.string(), reason, kept.error(), outcome));
}

Status write(const fs::path& file, const nlohmann::json& content) {
  const auto folder = file.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(fmt::format("cannot create folder {}: {}", folder.string(), ec.message()));

  // Strings set by native code may hold bytes that are not UTF-8; they are written replaced
  // rather than failing the whole save.
  const auto text = content.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  // Kept in the target's folder because a rename is atomic only within one file system.
  const auto temporary = folder / (temporary_prefix(file) + random_hex(6));
  // O_EXCL refuses a name that already exists, links included. The owner-only mode stays with the
  // file through the rename, so the store file ends up with it too.
  UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (fd.get() < 0) return fail(errno_text(errno));

  auto written = write_all(fd.get(), text);
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on incomplete content.
  if (written && ::fsync(fd.get()) != 0) written = fail(errno_text(errno));
  if (written) {
    // Some file systems report a failed write only on close, so the old file is not replaced until
    // this succeeds.
    if (const int error = fd.close(); error != 0) written = fail(errno_text(error));
  }
  if (written && ::rename(temporary.c_str(), file.c_str()) != 0) written = fail(errno_text(errno));
  if (!written) {
    ::unlink(temporary.c_str());
    return written;
  }
  sync_folder(folder);
  return {};
}

void remove_temporaries(const fs::path& file) {
  const auto prefix = temporary_prefix(file);
  std::error_code ec;
  // A folder that is missing or cannot be listed sets `ec` and ends the loop without an error for
  // the caller.
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename().string();
    std::error_code entry;
    // `is_regular_file` follows links, so links are tested separately; folders with a matching
    // name are left alone.
    if (!name.starts_with(prefix) || (!it->is_symlink(entry) && !it->is_regular_file(entry))) {
      continue;
    }
    fs::remove(it->path(), entry);
  }
}

}  // namespace fw::store_file
