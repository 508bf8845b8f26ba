/*
 * Finds the running program's folder by resolving the link Linux keeps for each process under
 * /proc.
 */
#include "common/self_path.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace standin {

fw::Result<std::filesystem::path> own_folder() {
  std::error_code error;
  const auto self = std::filesystem::canonical("/proc/self/exe", error);
  if (error) return fw::fail("cannot find the running program: " + error.message());
  return self.parent_path();
}

}  // namespace standin
