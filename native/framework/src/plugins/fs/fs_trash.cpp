// Removing to the user's trash, as the file managers do: GIO's freedesktop trash, in the home
// trash or the trash folder of the entry's own file system.
#include <gio/gio.h>

#include <cerrno>

#include "fs_internal.h"
#include "fw/gobject.h"

namespace fw::fs_detail {
namespace {

// The system's error number behind a GIO error, so the page reads a failed trash as it reads
// any other failed file operation; 0 when none is plain.
int errno_of(const GError* error) {
  if (error->domain != G_IO_ERROR) return 0;
  switch (error->code) {
    case G_IO_ERROR_NOT_FOUND:
      return ENOENT;
    case G_IO_ERROR_PERMISSION_DENIED:
      return EACCES;
    case G_IO_ERROR_READ_ONLY:
      return EROFS;
    case G_IO_ERROR_NO_SPACE:
      return ENOSPC;
    case G_IO_ERROR_FILENAME_TOO_LONG:
      return ENAMETOOLONG;
    case G_IO_ERROR_IS_DIRECTORY:
      return EISDIR;
    case G_IO_ERROR_NOT_EMPTY:
      return ENOTEMPTY;
    default:
      return 0;
  }
}

}  // namespace

Result<std::string> trash_entry(const PathScope& scope, const std::filesystem::path& real,
                                const std::string& shown, bool recursive) {
  auto file = adopt(g_file_new_for_path(real.c_str()));
  GError* raw = nullptr;
  if (g_file_trash(file.get(), nullptr, &raw)) return std::string("trashed");
  GErrorPtr error(raw);
  // A file system with no trash (none can be made there, or a system mount): removed instead,
  // as the file managers offer.
  if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) {
    if (const int number = errno_of(error.get()); number != 0) {
      return fail(os_error("move", shown + " to the trash", number));
    }
    return fail("failed to move " + shown + " to the trash: " + error->message);
  }
  FW_TRY(remove_entry(scope, real, shown, recursive));
  return std::string("deleted");
}

}  // namespace fw::fs_detail
