// The archive unpacker on arbitrary bytes, each input into a fresh sandbox:
//   <sandbox>/lib/          the root the unpacker may write below
//   <sandbox>/lib/tool/     the destination, holding one earlier file
//   <sandbox>/outside/      a file that must stay as it is
// Afterwards: nothing but lib/tool changed; a failed unpack left tool/ as it was; a successful
// one holds no device file, FIFO, set-id bit, group or world write bit, or link that leads
// out of tool/.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "commands/archive_unpacker.h"
#include "fw/log.h"
#include "sandbox.h"

namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool inside(const fs::path& path, const fs::path& top) {
  const auto relative = path.lexically_relative(top);
  return !relative.empty() && *relative.begin() != "..";
}

void check_installed_tree(const fs::path& tool) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(tool, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0) continue;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode) ||
        S_ISSOCK(info.st_mode)) {
      fuzz::violated("special file installed: " + it->path().string());
    }
    if ((info.st_mode & (S_ISUID | S_ISGID)) != 0) {
      fuzz::violated("set-id bit installed: " + it->path().string());
    }
    if (!S_ISLNK(info.st_mode) && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
      fuzz::violated("group or world write bit installed: " + it->path().string());
    }
    if (S_ISLNK(info.st_mode)) {
      std::error_code resolve_error;
      const auto target = fs::weakly_canonical(it->path(), resolve_error);
      if (!resolve_error && target != tool && !inside(target, tool)) {
        fuzz::violated("link leads out: " + it->path().string() + " -> " + target.string());
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool logger_started = [] {
    fw::log::Logger::global().start({});  // nothing held in memory across inputs
    return true;
  }();
  (void)logger_started;
  const fs::path sandbox = fuzz::make_sandbox("unpack-fuzz");
  const fs::path root = sandbox / "lib";
  const fs::path tool = root / "tool";
  const fs::path outside = sandbox / "outside";
  fs::create_directories(tool);
  fs::create_directories(outside);
  std::ofstream(tool / "previous") << "previous";
  std::ofstream(outside / "sentinel") << "sentinel";

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto result = vantorel::unpack::unpack_bytes(bytes, root, tool);

  std::set<std::string> top;
  for (const auto& entry : fs::directory_iterator(sandbox)) top.insert(entry.path().string());
  if (top != std::set<std::string>{root.string(), outside.string()}) {
    fuzz::violated("something appeared beside lib/ and outside/");
  }
  std::set<std::string> outside_names;
  for (const auto& entry : fs::directory_iterator(outside)) {
    outside_names.insert(entry.path().string());
  }
  if (outside_names != std::set<std::string>{(outside / "sentinel").string()} ||
      read_text(outside / "sentinel") != "sentinel") {
    fuzz::violated("outside/ changed");
  }
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.path() != tool) fuzz::violated("left in lib/: " + entry.path().string());
  }
  if (!result) {
    if (result.error().empty() || result.error().find('\n') != std::string::npos) {
      fuzz::violated("error text is not one line: " + result.error());
    }
    if (read_text(tool / "previous") != "previous") {
      fuzz::violated("a failed unpack changed the destination");
    }
  } else {
    check_installed_tree(tool);
  }
  fuzz::remove_sandbox(sandbox);
  return 0;
}
