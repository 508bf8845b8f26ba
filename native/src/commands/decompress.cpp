#include "commands/decompress.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "commands/archive_digests.h"
#include "commands/archive_unpacker.h"
#include "commands/registry.h"
#include "commands/tool_paths.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// A tool archive is a few hundred MiB at most; it is checked and unpacked from memory, so the
// file cannot change between the two.
constexpr std::uint64_t kMaxArchiveBytes = std::uint64_t{512} << 20;

// One unpack per archive folder at a time, so two installs of one archive (from two windows)
// never swap folders under each other. A call that had to wait while another one unpacked the
// very same archive is answered by that unpack instead of doing it again.
struct FolderState {
  std::mutex busy;
  std::mutex guard;            // the two fields below
  std::uint64_t unpacked = 0;  // unpacks finished so far
  std::string digest;          // of the last one
};

std::shared_ptr<FolderState> folder_state(const std::string& name) {
  static std::mutex guard;
  static std::map<std::string, std::shared_ptr<FolderState>> states;
  std::lock_guard held(guard);
  auto& state = states[name];
  if (!state) state = std::make_shared<FolderState>();
  return state;
}

// The archive's name: `dst` must be a folder directly inside the tool library.
fw::Result<std::string> archive_name(const fs::path& library, const std::string& dst) {
  const std::string refused = "refused to unpack into " + dst + ": ";
  fs::path folder = fs::path(dst).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();
  const auto name = folder.filename().string();
  std::error_code parent_error;
  std::error_code library_error;
  const auto parent = fs::weakly_canonical(folder.parent_path(), parent_error);
  const auto real_library = fs::canonical(library, library_error);
  if (parent_error || library_error || name.empty() || name == "." || name == ".." ||
      parent != real_library) {
    return fw::fail(refused + "only folders directly inside " + library.string() +
                    " may be written");
  }
  return name;
}

}  // namespace

fw::Status decompress(const fw::InstallationSettings& settings, const fw::Folders& folders,
                      const std::string& source, const std::string& dst) {
  const auto library = tool_library(folders);
  std::error_code error;
  std::filesystem::create_directories(library, error);
  if (error) {
    return fw::fail("cannot create the tool library " + library.string() + ": " + error.message());
  }
  auto name = archive_name(library, dst);
  if (!name) return fw::fail(name.error());
  const auto digests = archive_digests(settings);
  const auto expected = digests.find(*name);
  if (expected == digests.end()) {
    return fw::fail("refused to unpack into " + dst +
                    ": the installation lists no digest for the archive " + *name);
  }
  auto archive = unpack::read_source(source, kMaxArchiveBytes);
  if (!archive) return fw::fail(archive.error());
  if (sha256_hex(*archive) != expected->second) {
    return fw::fail("refused to unpack " + source +
                    ": it is not the archive the installation lists for " + *name);
  }

  const auto state = folder_state(*name);
  std::uint64_t seen = 0;
  {
    std::lock_guard held(state->guard);
    seen = state->unpacked;
  }
  std::lock_guard busy(state->busy);
  {
    std::lock_guard held(state->guard);
    if (state->unpacked != seen && state->digest == expected->second) return {};
  }
  FW_TRY(unpack::unpack_bytes(*archive, library, dst));
  std::lock_guard held(state->guard);
  ++state->unpacked;
  state->digest = expected->second;
  return {};
}

namespace {

struct DecompressArgs {
  std::string source;
  std::string dst;
};

const Registered kDecompress(
    "decompress", fw::Thread::Worker,
    [](fw::Services& services, const fw::Call& call) -> fw::Result<nlohmann::json> {
      const auto in = FW_TRY(fw::Args(call).read(fw::field("source", &DecompressArgs::source),
                                                 fw::field("dst", &DecompressArgs::dst)));
      FW_TRY(decompress(services.settings, services.folders, in.source, in.dst));
      return nullptr;
    });

}  // namespace

}  // namespace vantorel
