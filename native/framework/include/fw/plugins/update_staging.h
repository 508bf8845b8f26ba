#pragma once
// The updater's staging folder (<app data>/updates), which no page may reach:
//   .partial/                  downloads in progress
//   <version>/<package file>   the verified package waiting for the next launch (one at most)
//   pending.json               {"version", "file", "signature"}: the package that waits
//   applied.json               an update that was just swapped in, until its program started
//   failed.json                {"version", "noted"}: an update whose program did not start
//   .lock                      held while a package is staged or applied
// Nothing read from here is trusted on its own: a staged package is verified again against its
// signature and the program's key before it is applied.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fw/result.h"
#include "fw/unique_fd.h"

namespace fw {

struct StagedUpdate {
  std::string version;  // as recorded; the signature's version decides
  std::filesystem::path package;
  std::string signature;  // Base64 of the signature file text
};

struct AppliedUpdate {
  std::string version;
  std::string from;                // the version it replaced
  std::filesystem::path folder;    // the program folder
  std::filesystem::path previous;  // where the replaced folder waits
  std::filesystem::path program;   // the program file inside the folder
  std::vector<std::string> argv;   // what the program was started with
};

class UpdateStaging {
 public:
  explicit UpdateStaging(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path partial() const { return folder_ / ".partial"; }

  // An exclusive lock on the staging folder, released with the answer (-1: none held).
  class Lock {
   public:
    explicit Lock(UniqueFd fd) : fd_(std::move(fd)) {}

   private:
    UniqueFd fd_;  // closing it releases the lock
  };
  Result<Lock> lock() const;

  // Moves a verified download into place and records it with its signature; an update staged
  // earlier gives way. `file_name` must be a plain name.
  Status stage(const std::string& version, const std::filesystem::path& verified,
               const std::string& file_name, const std::string& signature) const;
  // The update that waits for the next launch, if any.
  Result<std::optional<StagedUpdate>> staged() const;
  // Forgets and removes whatever is staged.
  void discard_staged() const;

  Status record_applied(const AppliedUpdate& update) const;
  Result<std::optional<AppliedUpdate>> applied() const;
  void clear_applied() const;

  Status record_failed(const std::string& version) const;
  // The version whose program did not start, if any.
  std::optional<std::string> failed_version() const;
  // The failure once, for the log: true the first time it is asked after a failure.
  bool take_unnoted_failure(std::string& version) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace fw
