#pragma once
// A private folder for one test, removed with everything in it (read-only folders included)
// when the test ends.
#include <filesystem>
#include <string>
#include <string_view>

namespace fw::testing {

class ScratchFolder {
 public:
  // A new folder below the system's temporary folder, its name starting with `prefix`; the path
  // has its links resolved.
  explicit ScratchFolder(std::string_view prefix = "fw-test");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace fw::testing
