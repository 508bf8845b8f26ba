// Removing to the user's trash, as the file managers do: GIO's freedesktop trash, in the home
// trash or the trash folder of the entry's own file system.
#include <gio/gio.h>

#include "fs_internal.h"
#include "fw/gobject.h"

namespace fw::fs_detail {

Result<std::string> trash_entry(const PathScope& scope, const std::filesystem::path& real,
                                const std::string& shown, bool recursive) {
  auto file = adopt(g_file_new_for_path(real.c_str()));
  GError* raw = nullptr;
  if (g_file_trash(file.get(), nullptr, &raw)) return std::string("trashed");
  GErrorPtr error(raw);
  // A file system with no trash (none can be made there, or a system mount): removed instead,
  // as the file managers offer.
  if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) {
    return fail("failed to move " + shown + " to the trash: " + error->message);
  }
  FW_TRY(remove_entry(scope, real, shown, recursive));
  return std::string("deleted");
}

}  // namespace fw::fs_detail
