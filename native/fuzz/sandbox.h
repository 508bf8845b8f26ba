#pragma once
// A fresh folder per fuzz input, removed whole afterwards (read-only folders included), so
// one input can never see what an earlier one left.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

inline std::filesystem::path make_sandbox(const char* tag) {
  std::string pattern = (std::filesystem::temp_directory_path() / tag).string() + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  return std::filesystem::canonical(pattern);
}

inline void remove_sandbox(const std::filesystem::path& sandbox) {
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(sandbox, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error) && !it->is_symlink(error)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, error);
    }
  }
  std::filesystem::remove_all(sandbox, error);
}

// A sandbox kept for the whole run, removed when the fuzzer exits normally. The removal is
// registered after the path exists, so it runs before the path itself is destroyed.
inline const std::filesystem::path& run_sandbox(const char* tag) {
  static const std::filesystem::path sandbox = make_sandbox(tag);
  static const bool removal_registered = [] {
    std::atexit([] { remove_sandbox(sandbox); });
    return true;
  }();
  (void)removal_registered;
  return sandbox;
}

// Stops the run with a message libFuzzer shows next to the input that caused it.
[[noreturn]] inline void violated(const std::string& what) {
  std::fprintf(stderr, "invariant violated: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
