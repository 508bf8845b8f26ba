#pragma once
// Unpacks a tar archive (gzip, bzip2, xz or zstd compressed, or plain) into one folder, all or
// nothing: the entries go into a private staging folder beside the destination, which is
// renamed into place only when every entry was written. A failed unpack leaves the previous
// destination as it was and no staging folder behind.
//
// The archive is refused as a whole (nothing installed) when an entry has an absolute name or
// a ".." component, is a device file, FIFO or socket, carries the set-user-id or set-group-id
// bit, is a hard link to a name outside the archive's own tree, or is a symbolic link that
// leads out of the destination (also through other links of the archive); and when it goes
// past one of the Limits below. Files keep the archive's read and execute bits, its owner
// write bit and its modification time; group and others never get write permission, and
// ownership is not restored. Nothing is ever written through a symbolic link.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fw/result.h"

namespace vantorel::unpack {

// Ceilings that stop an archive made to fill the disk (generous for real tool archives).
struct Limits {
  std::uint64_t max_bytes = std::uint64_t{2} << 30;  // the files' sizes added up
  std::size_t max_entries = 200000;                  // every entry, folders and links included
  // Unpacked tar bytes per compressed byte read, checked once more than `ratio_floor` bytes
  // are unpacked (a small archive is mostly padding and compresses very well).
  std::uint64_t max_ratio = 200;
  std::uint64_t ratio_floor = std::uint64_t{16} << 20;
};

// Reads the whole file `source` (at most `max_bytes`). It is opened without blocking and must
// be a regular file: a FIFO or device is refused at once instead of holding the caller. A file
// that cannot be opened gives the system's text alone ("<description> (os error N)").
fw::Result<std::string> read_source(const std::filesystem::path& source, std::uint64_t max_bytes);

// `destination` must lie strictly inside `root` (taken as written or with the root's own
// links resolved) and may not contain "..". Its missing folders below `root` are created.
// An existing destination folder is replaced whole by the archive's content.
//
// Errors: a source that cannot be opened gives the system's text alone ("<description> (os
// error N)"); everything else a one-line description of the step that failed.
// `source` is opened as read_source opens it.
fw::Status unpack_file(const std::filesystem::path& source, const std::filesystem::path& root,
                       const std::filesystem::path& destination, const Limits& limits = {});

// The same for an archive held in memory.
fw::Status unpack_bytes(std::string_view archive, const std::filesystem::path& root,
                        const std::filesystem::path& destination, const Limits& limits = {});

}  // namespace vantorel::unpack
