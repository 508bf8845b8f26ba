/*
 * Puts the bytes in a sibling ".tmp" file, then renames it over the target; stream and rename
 * failures come back as text.
 */
#include "file_output.h"

#include <fstream>
#include <system_error>

namespace ctxgen {

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path,
                                                       std::string_view bytes) {
  const std::filesystem::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a late write error shows in the check below.
    out.close();
    if (!out) return std::unexpected("cannot write " + temp.string());
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) return std::unexpected("cannot write " + path.string() + ": " + ec.message());
  return {};
}

}  // namespace ctxgen
