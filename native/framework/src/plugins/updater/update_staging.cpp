// The staging folder's records and the one package that waits in it.
#include "fw/plugins/update_staging.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "update_files.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using update_detail::entry_exists;
using update_detail::errno_text;
using update_detail::read_small_file;
using update_detail::write_file_atomically;

constexpr std::size_t kMaxRecord = 64 * 1024;

// Tells whether a name can be one path component below the staging folder. "1.4.0" passes; "",
// "..", "a/b" and ".lock" do not. Names with a leading dot are refused also because
// discard_staged() skips them, so a version folder named that way would never be cleared. The
// empty test must come first, as front() needs a character.
bool plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.front() != '.' &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

Result<nlohmann::json> read_record(const fs::path& path) {
  auto text = read_small_file(path, kMaxRecord);
  if (!text) return fail(text.error());
  // The last argument turns parse exceptions off. Malformed text then gives a discarded value,
  // which is no object and fails the same test as a valid array or number would.
  auto record = nlohmann::json::parse(*text, nullptr, false);
  if (!record.is_object()) return fail(fmt::format("{} is not a record", path.string()));
  return record;
}

// A missing field and one of another type both come back as nullopt, so callers have one case to
// test and get() is not asked for a string that is not there.
std::optional<std::string> text_of(const nlohmann::json& record, const char* name) {
  const auto found = record.find(name);
  if (found == record.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

// Waits until no one else holds the staging folder, then returns the lock as an owned descriptor;
// closing it lets the next one in. flock() ties the lock to this one open of the file, so a second
// lock() in the same process waits as well, and a thread that already holds one would wait for
// itself.
Result<UpdateStaging::Lock> UpdateStaging::lock() const {
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error) return fail(fmt::format("cannot create {}: {}", folder_.string(), error.message()));
  fs::permissions(folder_, fs::perms::owner_all, error);
  const auto path = folder_ / ".lock";
  // O_CLOEXEC keeps a program started by exec from inheriting the descriptor and holding the lock
  // on.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return fail(fmt::format("cannot open {}: {}", path.string(), errno_text(errno)));
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    return fail(fmt::format("cannot lock {}: {}", path.string(), errno_text(errno)));
  }
  return Lock(std::move(fd));
}

// Moves the verified file into a folder named after its version and then records it in
// pending.json. The record is written last, so a process that ends halfway leaves at most a folder
// that no record names, which the next discard_staged() clears. It takes no lock itself;
// Updater::install() holds one around the call.
Status UpdateStaging::stage(const std::string& version, const fs::path& verified,
                            const std::string& file_name, const std::string& signature) const {
  if (!plain_name(version) || !plain_name(file_name)) {
    return fail("cannot stage the update: its version or file name is no plain name");
  }
  discard_staged();
  const auto folder = folder_ / version;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(fmt::format("cannot create {}: {}", folder.string(), error.message()));
  const auto package = folder / file_name;
  // A rename moves the file without copying it, so the path in `verified` is gone afterwards. It
  // works only within one file system.
  if (::rename(verified.c_str(), package.c_str()) != 0) {
    return fail(fmt::format("cannot stage the update: {}", errno_text(errno)));
  }
  const nlohmann::json record{{"version", version}, {"file", file_name}, {"signature", signature}};
  if (auto written = write_file_atomically(folder_ / "pending.json", record.dump(2) + "\n");
      !written) {
    // Without its record the package could not be found again, so the moved file goes along with
    // its folder.
    fs::remove_all(folder, error);
    return fail("cannot record the staged update: " + written.error());
  }
  return {};
}

// Tells three cases apart: an empty optional when nothing is staged, an error when the record
// cannot be used, and otherwise the package. It does not look at the package file itself; the
// signature is handed back so that the caller can verify that file again.
Result<std::optional<StagedUpdate>> UpdateStaging::staged() const {
  const auto path = folder_ / "pending.json";
  if (!entry_exists(path)) return std::optional<StagedUpdate>();
  auto record = read_record(path);
  if (!record) return fail(record.error());
  auto version = text_of(*record, "version");
  auto file = text_of(*record, "file");
  auto signature = text_of(*record, "signature");
  // The names are tested again because they are joined into a path below, and the record may have
  // changed on disk since stage() wrote it.
  if (!version || !file || !signature || !plain_name(*version) || !plain_name(*file)) {
    return fail(fmt::format("{} does not name a staged package", path.string()));
  }
  return std::optional<StagedUpdate>(
      StagedUpdate{*version, folder_ / *version / *file, std::move(*signature)});
}

void UpdateStaging::discard_staged() const {
  std::error_code ignored;
  // The record goes before the folders, so an interruption cannot leave it naming a package that
  // was already removed.
  fs::remove(folder_ / "pending.json", ignored);
  // Every version folder goes; the download folder and the records of other steps stay.
  for (fs::directory_iterator it(folder_, ignored), end; !ignored && it != end;
       it.increment(ignored)) {
    const auto name = it->path().filename().string();
    std::error_code kind_error;
    // is_directory() follows links, hence the separate test: a link to a directory is left alone.
    if (name.front() == '.' || !it->is_directory(kind_error) || it->is_symlink(kind_error)) {
      continue;
    }
    std::error_code removal;
    fs::remove_all(it->path(), removal);
  }
}

// Writes the fields that applied() reads back; the field names in the two must stay the same.
Status UpdateStaging::record_applied(const AppliedUpdate& update) const {
  const nlohmann::json record{
      {"version", update.version},          {"from", update.from},
      {"folder", update.folder.string()},   {"previous", update.previous.string()},
      {"program", update.program.string()}, {"argv", update.argv}};
  return write_file_atomically(folder_ / "applied.json", record.dump(2) + "\n");
}

// All six fields are required, and a record that lacks one is an error, not an empty result. An
// empty argument list is accepted.
Result<std::optional<AppliedUpdate>> UpdateStaging::applied() const {
  const auto path = folder_ / "applied.json";
  if (!entry_exists(path)) return std::optional<AppliedUpdate>();
  auto record = read_record(path);
  if (!record) return fail(record.error());
  AppliedUpdate update;
  auto version = text_of(*record, "version");
  auto from = text_of(*record, "from");
  auto folder = text_of(*record, "folder");
  auto previous = text_of(*record, "previous");
  auto program = text_of(*record, "program");
  const auto argv = record->find("argv");
  if (!version || !from || !folder || !previous || !program || argv == record->end() ||
      !argv->is_array()) {
    return fail(fmt::format("{} does not describe an applied update", path.string()));
  }
  for (const auto& item : *argv) {
    // get() would throw on a number or null, so a wrong type becomes an error result here.
    if (!item.is_string()) return fail(fmt::format("{} holds a bad argument list", path.string()));
    update.argv.push_back(item.get<std::string>());
  }
  update.version = std::move(*version);
  update.from = std::move(*from);
  update.folder = std::move(*folder);
  update.previous = std::move(*previous);
  update.program = std::move(*program);
  return std::optional<AppliedUpdate>(std::move(update));
}

void UpdateStaging::clear_applied() const {
  std::error_code ignored;
  fs::remove(folder_ / "applied.json", ignored);
}

// Starts with "noted" false so that take_unnoted_failure() reports the failure. The version stays
// in the file after that, and Updater::check() goes on holding back that release.
Status UpdateStaging::record_failed(const std::string& version) const {
  const nlohmann::json record{{"version", version}, {"noted", false}};
  return write_file_atomically(folder_ / "failed.json", record.dump(2) + "\n");
}

// An unreadable record counts as no failure, so a damaged file does not hold back an update.
std::optional<std::string> UpdateStaging::failed_version() const {
  const auto path = folder_ / "failed.json";
  if (!entry_exists(path)) return std::nullopt;
  auto record = read_record(path);
  if (!record) return std::nullopt;
  return text_of(*record, "version");
}

// Returns true for a failure that has not been reported yet and marks it as reported. Only the
// flag changes, so failed_version() still finds the version. `version` is left untouched when the
// result is false.
bool UpdateStaging::take_unnoted_failure(std::string& version) const {
  const auto path = folder_ / "failed.json";
  if (!entry_exists(path)) return false;
  auto record = read_record(path);
  if (!record) return false;
  auto failed = text_of(*record, "version");
  const auto noted = record->find("noted");
  // A missing flag, or one that is no boolean, counts as not yet noted.
  if (!failed || (noted != record->end() && noted->is_boolean() && noted->get<bool>())) {
    return false;
  }
  (*record)["noted"] = true;
  (void)write_file_atomically(path, record->dump(2) + "\n");
  version = std::move(*failed);
  return true;
}

}  // namespace fw
