#include "commands/tool_paths.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace vantorel {

namespace fs = std::filesystem;

fs::path tool_library(const fw::Folders& folders) {
  return folders.app_data / "lib";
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

fw::Result<fs::path> locate_tool(const std::string& program, const fs::path& library) {
  // realpath rather than fs::canonical: its errno is the cause the page sees, and a program
  // that does not exist must read exactly like a failed start ("... (os error 2)").
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(program.c_str(), nullptr),
                                                   &std::free);
  if (!real) return fw::fail(os_error_text(errno));
  const fs::path resolved(real.get());
  std::unique_ptr<char, decltype(&std::free)> real_library(::realpath(library.c_str(), nullptr),
                                                           &std::free);
  // Below an archive's own folder: a file lying in lib/ itself belongs to no archive.
  if (real_library && strictly_inside(resolved.parent_path(), fs::path(real_library.get()))) {
    return resolved;
  }
  return fw::fail(std::string(kRefusedProgram) + "only programs inside " + library.string() +
                  " may be started");
}

}  // namespace vantorel
