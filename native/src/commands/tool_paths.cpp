#include "commands/tool_paths.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vantorel {

namespace fs = std::filesystem;

fs::path tool_library(const fw::Folders& folders) {
  return folders.app_data / "lib";
}

std::vector<fs::path> program_roots(const fw::Folders& folders) {
  return {tool_library(folders), folders.resource / "bin"};
}

bool strictly_inside(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    // A trailing separator of the root shows up as one empty last element.
    if (r->empty() && std::next(r) == root.end()) break;
    if (p == path.end() || *p != *r) return false;
  }
  for (; p != path.end(); ++p) {
    if (!p->empty()) return true;
  }
  return false;
}

std::string os_error_text(int number) {
  return std::string(std::strerror(number)) + " (os error " + std::to_string(number) + ")";
}

fw::Result<fs::path> locate_allowed_program(const std::string& program,
                                            const std::vector<fs::path>& roots) {
  // realpath rather than fs::canonical: its errno is the cause the page sees, and a program
  // that does not exist must read exactly like a failed start ("... (os error 2)").
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(program.c_str(), nullptr),
                                                   &std::free);
  if (!real) return fw::fail(os_error_text(errno));
  const fs::path resolved(real.get());
  for (const auto& root : roots) {
    std::unique_ptr<char, decltype(&std::free)> real_root(::realpath(root.c_str(), nullptr),
                                                          &std::free);
    if (real_root && strictly_inside(resolved, fs::path(real_root.get()))) return resolved;
  }
  std::string names;
  for (const auto& root : roots) {
    if (!names.empty()) names += " or ";
    names += root.string();
  }
  return fw::fail(std::string(kRefusedProgram) + "only programs inside " + names +
                  " may be started");
}

}  // namespace vantorel
