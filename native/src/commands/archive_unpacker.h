#pragma once
// Unpacks a tar archive (gzip, bzip2, xz or zstd compressed, or plain) into one folder, all or
// nothing: the entries go into a private staging folder beside the destination, which is
// renamed into place only when every entry was written. A failed unpack leaves the previous
// destination as it was and no staging folder behind.
//
// The archive is refused as a whole (nothing installed) when an entry has an absolute name or
// a ".." component, is a device file, FIFO or socket, carries the set-user-id or set-group-id
// bit, is a hard link to a name outside the archive's own tree, or is a symbolic link that
// leads out of the destination (also through other links of the archive). Files keep the
// archive's read, write and execute bits and its modification time; ownership is not restored.
// Nothing is ever written through a symbolic link.
#include <filesystem>
#include <string_view>

#include "fw/result.h"

namespace vantorel::unpack {

// `destination` must lie strictly inside `root` (taken as written or with the root's own
// links resolved) and may not contain "..". Its missing folders below `root` are created.
// An existing destination folder is replaced whole by the archive's content.
//
// Errors: a source that cannot be opened gives the system's text alone ("<description> (os
// error N)"); everything else a one-line description of the step that failed.
fw::Status unpack_file(const std::filesystem::path& source, const std::filesystem::path& root,
                       const std::filesystem::path& destination);

// The same for an archive held in memory.
fw::Status unpack_bytes(std::string_view archive, const std::filesystem::path& root,
                        const std::filesystem::path& destination);

}  // namespace vantorel::unpack
