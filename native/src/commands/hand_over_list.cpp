#include "commands/hand_over_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "commands/registry.h"
#include "fw/app.h"
#include "fw/unique_fd.h"
#include "fw/utf8.h"

namespace vantorel {
namespace fs = std::filesystem;
namespace {

std::optional<fs::path> real_path(const fs::path& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  fs::path result(resolved);
  std::free(resolved);
  return result;
}

bool has_dot_parts(const fs::path& path) {
  for (const auto& part : path) {
    if (part == "." || part == "..") return true;
  }
  return false;
}

}  // namespace

fs::path hand_over_folder(const fw::Folders& folders) {
  return folders.app_cache / "hand-over";
}

fw::Result<std::string> read_list_file(const fs::path& folder, std::string_view path_text) {
  const std::string path(path_text);
  const auto outside = [&] {
    return fw::fail("List file is outside the hand-over folder: " + path);
  };
  const auto cannot_read = [&](int error) {
    return fw::fail("Cannot read list file " + path + ": " + std::strerror(error));
  };
  if (!path.starts_with('/')) return fw::fail("List file path is not absolute: " + path);
  if (path.find('\0') != std::string::npos) return outside();
  // Taken as written: no "..", and the folder part must be the hand-over folder itself, as the
  // settings name it or as it really lies, never a link that leads there.
  const fs::path given(path);
  if (has_dot_parts(given) || !given.has_filename()) return outside();
  const auto parent = given.parent_path().lexically_normal();
  const auto real_folder = real_path(folder);
  if (parent != folder.lexically_normal() && (!real_folder || parent != *real_folder)) {
    return outside();
  }

  const fw::UniqueFd directory(
      ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (directory.get() < 0) {
    if (errno == ELOOP || errno == ENOTDIR) return outside();  // the folder is a link
    return cannot_read(errno);
  }
  struct stat info {};
  if (::fstat(directory.get(), &info) != 0) return cannot_read(errno);
  if (info.st_uid != ::getuid()) return outside();

  // Opened by name inside the folder just checked: whatever the folder's path does meanwhile,
  // the file is one of its entries. No link is followed, and a FIFO cannot block the open.
  const fw::UniqueFd file(::openat(directory.get(), given.filename().c_str(),
                                   O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) {
    if (errno == ELOOP || errno == ENXIO)
      return fw::fail("List file is not a regular file: " + path);
    return cannot_read(errno);
  }
  if (::fstat(file.get(), &info) != 0) return cannot_read(errno);
  if (!S_ISREG(info.st_mode)) return fw::fail("List file is not a regular file: " + path);
  if (info.st_uid != ::getuid()) return fw::fail("List file is not owned by the user: " + path);
  const auto too_large = [&] { return fw::fail("List file is larger than 16 MiB: " + path); };
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxHandOverListBytes) return too_large();

  // The size may change while the file is read: the cap holds for what is read, not only for
  // the size it had when checked.
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return cannot_read(errno);
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
    if (bytes.size() > kMaxHandOverListBytes) return too_large();
  }
  // A list serves one hand-over: once read it goes, so lists (paths the user picked) do not
  // pile up in the cache. Only the very file read is removed, never one put in its place.
  struct stat now {};
  if (::fstatat(directory.get(), given.filename().c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      now.st_dev == info.st_dev && now.st_ino == info.st_ino) {
    ::unlinkat(directory.get(), given.filename().c_str(), 0);
  }
  std::string_view content(bytes);
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  return fw::decode_lossy_utf8(content);
}

std::vector<std::string> listed_paths(std::string_view text) {
  std::vector<std::string> paths;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) paths.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

namespace {

// The list comes only from the hand-over folder, where no page can write (the folder is
// protected): what it names is the user's own choice in the file manager, and becomes
// reachable for the window that will work on it.
const Registered kReadHandOverList(
    "read_hand_over_list", fw::Thread::Worker,
    [](fw::Services& services, const fw::Call& call) -> fw::Result<nlohmann::json> {
      const auto path = FW_TRY(fw::Args(call).get<std::string>("path"));
      auto text = FW_TRY(read_list_file(hand_over_folder(services.folders), path));
      if (services.app) {
        services.app->grants().grant_chosen(std::string(kHandOverWindow), listed_paths(text));
      }
      return text;
    });

}  // namespace

}  // namespace vantorel
