// open: starts a program, or opens files, folders and addresses with the desktop's default
// application.
//   open -a PROGRAM [ARGUMENT...]   starts PROGRAM (a path to a program of the resource folder
//                                   this stand-in belongs to) in a session of its own with the
//                                   given arguments; does not wait for it
//   open PATH|URL...                opens each with its default application
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/self_path.h"
#include "fw/gobject.h"
#include "fw/process.h"

namespace {

int usage() {
  std::fputs(
      "usage: open -a PROGRAM [ARGUMENT...]\n"
      "       open PATH|URL...\n",
      stderr);
  return 1;
}

// Only programs of our own resource folder (the folder above our bin/): whoever may run this
// stand-in must not get every program of the system through it.
fw::Result<std::filesystem::path> resource_folder() {
  auto own = standin::own_folder();
  if (!own) return own;
  return own->parent_path();
}

bool inside(const std::filesystem::path& program, const std::filesystem::path& folder) {
  std::error_code error;
  const auto real = std::filesystem::canonical(program, error);
  if (error) return false;
  const auto relative = real.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// The program runs in a session of its own, so it outlives whoever started us, with nothing of
// ours: /dev/null as its standard streams and no other descriptor, so whoever reads our output
// sees its end when we end.
int start_program(const std::string& program, const std::vector<std::string>& arguments) {
  struct stat info {};
  if (::stat(program.c_str(), &info) != 0 || S_ISDIR(info.st_mode) ||
      ::access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "Unable to find application named '%s'\n", program.c_str());
    return 1;
  }
  const auto resource = resource_folder();
  if (!resource || !inside(program, *resource)) {
    std::fprintf(stderr, "Refused to start '%s': only programs inside %s are started\n",
                 program.c_str(), resource ? resource->c_str() : "the resource folder");
    return 1;
  }
  if (auto started = fw::process::start_detached({program, arguments}); !started) {
    std::fprintf(stderr, "Unable to launch '%s': %s\n", program.c_str(), started.error().c_str());
    return 1;
  }
  return 0;
}

bool has_scheme(std::string_view text) {
  return fw::GCharPtr(g_uri_parse_scheme(std::string(text).c_str())) != nullptr;
}

int open_with_default(const std::string& target) {
  std::string uri;
  if (has_scheme(target)) {
    uri = target;
  } else {
    auto file = fw::adopt(g_file_new_for_commandline_arg(target.c_str()));
    if (!g_file_query_exists(file.get(), nullptr)) {
      fw::GCharPtr path(g_file_get_path(file.get()));
      std::fprintf(stderr, "The file %s does not exist.\n", path ? path.get() : target.c_str());
      return 1;
    }
    fw::GCharPtr text(g_file_get_uri(file.get()));
    uri = text.get();
  }
  GError* raw = nullptr;
  const gboolean opened = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw);
  fw::GErrorPtr error(raw);
  if (!opened) {
    std::fprintf(stderr, "Unable to open %s: %s\n", target.c_str(), error->message);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view first = argv[1];
  if (first == "-a") {
    if (argc < 3) return usage();
    return start_program(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  }
  if (first.starts_with("-") && first != "-") return usage();
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    if (open_with_default(argv[i]) != 0) status = 1;
  }
  return status;
}
