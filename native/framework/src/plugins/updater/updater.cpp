// The updater's blocking steps: check, download with verification, staging.
#include <fcntl.h>
#include <fmt/format.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "fw/gobject.h"
#include "fw/log.h"
#include "fw/plugins/minisign.h"
#include "fw/plugins/updater_plugin.h"
#include "update_transfer.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
constexpr const char* kTarget = "fw::updater";
// A manifest is a few hundred bytes; anything this large is not one.
constexpr std::size_t kMaxManifestBytes = 1 << 20;
constexpr std::chrono::milliseconds kCheckTimeout{60'000};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const auto written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string errno_text(int error) {
  return std::strerror(error);
}

// The last segment of the package's address when it is a plain file name, else "package".
std::string package_file_name(std::string_view url) {
  auto path = url.substr(0, url.find_first_of("?#"));
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const bool plain = !name.empty() && name.front() != '.' &&
                     name.find_first_not_of(
                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                         "0123456789._-") == std::string_view::npos;
  return plain ? std::string(name) : std::string("package");
}

std::string utc_now() {
  const auto now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

Status write_file_atomically(const fs::path& target, std::string_view content) {
  const auto temporary = target.parent_path() / (target.filename().string() + ".tmp");
  FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (fd.get() < 0)
    return fail(fmt::format("cannot write {}: {}", temporary.string(), errno_text(errno)));
  if (!write_all(fd.get(), content) || ::fsync(fd.get()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail(fmt::format("cannot write {}: {}", temporary.string(), errno_text(error)));
  }
  ::close(fd.release());
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail(fmt::format("cannot write {}: {}", target.string(), errno_text(error)));
  }
  return {};
}

// Downloads cut short by an ended process leave their files behind; none runs for a day.
void remove_abandoned(const fs::path& partial) {
  std::error_code error;
  const auto limit = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (fs::directory_iterator it(partial, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (it->is_regular_file(ignored) && it->last_write_time(ignored) < limit) {
      fs::remove(it->path(), ignored);
    }
  }
}

}  // namespace

Result<std::optional<Release>> Updater::check(
    std::optional<std::chrono::milliseconds> timeout) const {
  const auto& endpoints = options_.settings.endpoints;
  if (endpoints.empty()) return fail(kNoUpdateEndpoints);
  for (std::size_t i = 0; i < endpoints.size(); ++i) {
    std::string body;
    update_detail::Receiver receiver;
    receiver.chunk = [&body](std::string_view chunk) {
      if (body.size() + chunk.size() > kMaxManifestBytes) return false;
      body.append(chunk);
      return true;
    };
    auto status = update_detail::http_get(
        {endpoints[i], "application/json", options_.user_agent, timeout.value_or(kCheckTimeout)},
        receiver);
    if (!status) {
      log::warn(kTarget, fmt::format("update endpoint {} not reached: {}", i + 1, status.error()));
      continue;
    }
    if (*status < 200 || *status >= 300) {
      log::warn(kTarget, fmt::format("update endpoint {} answered status {}", i + 1, *status));
      continue;
    }
    auto manifest = nlohmann::json::parse(body, nullptr, false);
    if (manifest.is_discarded()) {
      log::warn(kTarget, fmt::format("update endpoint {} answered no JSON", i + 1));
      continue;
    }
    return evaluate_manifest(manifest, options_.current, options_.target);
  }
  return fail(kInvalidReleaseJson);
}

Result<fs::path> Updater::download(const Release& release, const DownloadProgress& progress) const {
  if (!update_address_allowed(release.url)) {
    return fail("the update package's address does not use https");
  }
  const auto partial = options_.staging / ".partial";
  std::error_code error;
  fs::create_directories(partial, error);
  if (error) return fail(fmt::format("cannot create {}: {}", partial.string(), error.message()));
  remove_abandoned(partial);
  GCharPtr unique(g_uuid_string_random());
  const auto file = partial / (std::string(unique.get()) + ".part");
  FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (fd.get() < 0)
    return fail(fmt::format("cannot create {}: {}", file.string(), errno_text(errno)));
  const auto discard = [&](std::string why) {
    ::unlink(file.c_str());
    return fail(std::move(why));
  };

  bool write_failed = false;
  update_detail::Receiver receiver;
  receiver.started = [&](std::optional<std::uint64_t> length) {
    if (progress) progress({DownloadEvent::Kind::Started, length, 0});
  };
  receiver.chunk = [&](std::string_view chunk) {
    if (!write_all(fd.get(), chunk)) {
      write_failed = true;
      return false;
    }
    if (progress) progress({DownloadEvent::Kind::Progress, std::nullopt, chunk.size()});
    return true;
  };
  auto status = update_detail::http_get(
      {release.url, "application/octet-stream", options_.user_agent, std::nullopt}, receiver);
  if (write_failed)
    return discard(fmt::format("cannot write {}: {}", file.string(), errno_text(errno)));
  if (!status) return discard("Download request failed: " + status.error());
  if (*status < 200 || *status >= 300) {
    return discard(fmt::format("Download request failed with status: {}", *status));
  }
  if (::fsync(fd.get()) != 0)
    return discard(fmt::format("cannot write {}: {}", file.string(), errno_text(errno)));
  ::close(fd.release());
  if (progress) progress({DownloadEvent::Kind::Finished, std::nullopt, 0});

  if (auto verified = verify(release, file); !verified) return discard(verified.error());
  return file;
}

Status Updater::verify(const Release& release, const fs::path& file) const {
  if (!options_.settings.pubkey) return fail("the updater has no public key set");
  auto key = decode_minisign_public_key(*options_.settings.pubkey);
  if (!key) return fail("the updater's public key is not valid: " + key.error());
  auto signature = decode_minisign_signature(release.signature);
  if (!signature) return fail("the update's signature is not valid: " + signature.error());
  if (auto checked = verify_minisign_file(*key, *signature, file); !checked) {
    return fail("the update package failed verification: " + checked.error());
  }
  return {};
}

Status Updater::install(const Release& release, const fs::path& verified) const {
  // The version parsed as a semantic version, so it is a plain folder name.
  const auto folder = options_.staging / release.version;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fail(fmt::format("cannot create {}: {}", folder.string(), error.message()));
  const auto package = folder / package_file_name(release.url);
  if (::rename(verified.c_str(), package.c_str()) != 0) {
    return fail(fmt::format("cannot stage the update: {}", errno_text(errno)));
  }
  const nlohmann::json record{
      {"version", release.version}, {"package", package.string()}, {"staged", utc_now()}};
  if (auto written =
          write_file_atomically(options_.staging / "pending.json", record.dump(2) + "\n");
      !written) {
    return fail("cannot record the staged update: " + written.error());
  }
  log::info(kTarget, fmt::format("update {} staged for the next launch", release.version));
  return {};
}

}  // namespace fw
