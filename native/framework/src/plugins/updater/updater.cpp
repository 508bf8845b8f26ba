// The updater's blocking steps: check, download with verification, staging.
#include <fcntl.h>
#include <fmt/format.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "fw/gobject.h"
#include "fw/log.h"
#include "fw/plugins/update_package.h"
#include "fw/plugins/update_staging.h"
#include "fw/plugins/updater_plugin.h"
#include "fw/unique_fd.h"
#include "update_files.h"
#include "update_transfer.h"

namespace fw {
namespace {

namespace fs = std::filesystem;
using update_detail::errno_text;
using update_detail::write_all;
constexpr const char* kTarget = "fw::updater";
// A manifest is a few hundred bytes; anything this large is not one.
constexpr std::size_t kMaxManifestBytes = 1 << 20;
constexpr std::chrono::milliseconds kCheckTimeout{60'000};

// The last segment of the package's address when it is a plain file name, else "package".
std::string package_file_name(std::string_view url) {
  // Cuts the query and fragment first, since either may hold a slash. "/dl/app-1.4.tar.gz?k=a/b"
  // gives "app-1.4.tar.gz", and an address ending in a slash gives "package". Whatever comes out
  // also passes the plain name test in UpdateStaging::stage().
  auto path = url.substr(0, url.find_first_of("?#"));
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const bool plain = !name.empty() && name.front() != '.' &&
                     name.find_first_not_of(
                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                         "0123456789._-") == std::string_view::npos;
  return plain ? std::string(name) : std::string("package");
}

// Downloads cut short by an ended process leave their files behind; none runs for a day.
void remove_abandoned(const fs::path& partial) {
  std::error_code error;
  // The age counts from the last write, so a download still receiving data keeps its file out of
  // reach.
  const auto limit = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (fs::directory_iterator it(partial, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (it->is_regular_file(ignored) && it->last_write_time(ignored) < limit) {
      fs::remove(it->path(), ignored);
    }
  }
}

}  // namespace

// Asks the endpoints in order and lets the first one that answers with JSON decide, even if its
// manifest is faulty or offers nothing. Only an endpoint that is not reached, answers an error
// status or sends no JSON hands over to the next. The timeout applies to each endpoint: with two
// of them and the default of 60 seconds, a check can take two minutes.
Result<std::optional<Release>> Updater::check(
    std::optional<std::chrono::milliseconds> timeout) const {
  const auto& endpoints = options_.settings.endpoints;
  if (endpoints.empty()) return fail(kNoUpdateEndpoints);
  for (std::size_t i = 0; i < endpoints.size(); ++i) {
    std::string body;
    update_detail::Receiver receiver;
    receiver.chunk = [&body](std::string_view chunk) {
      // The request sets no max_bytes, so this is the limit on a manifest. Going over it ends the
      // transfer, and the endpoint then counts as not reached.
      if (body.size() + chunk.size() > kMaxManifestBytes) return false;
      body.append(chunk);
      return true;
    };
    auto status = update_detail::http_get({endpoints[i], "application/json", options_.user_agent,
                                           timeout.value_or(kCheckTimeout), std::nullopt},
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
    auto offer = evaluate_manifest(manifest, options_.current, options_.target);
    if (!offer || !*offer) return offer;
    // An update whose program did not start is not tried again.
    if (UpdateStaging(options_.staging).failed_version() == (*offer)->version) {
      return std::optional<Release>();
    }
    return offer;
  }
  return fail(kInvalidReleaseJson);
}

// Finds out whether the waiting package is the release asked for and still passes verification.
// Any doubt gives nullopt and not an error, because download() can then fetch the package afresh.
std::optional<DownloadedPackage> Updater::staged_already(const Release& release,
                                                         const DownloadProgress& progress) const {
  const UpdateStaging staging(options_.staging);
  // Spares the usual case the lock, which would create the folder and could wait for another
  // process.
  if (!update_detail::entry_exists(options_.staging / "pending.json")) return std::nullopt;
  // Held until the return, so the package cannot be replaced between reading its record and
  // verifying it.
  auto lock = staging.lock();
  auto staged = staging.staged();
  if (!lock || !staged || !*staged || (*staged)->version != release.version) return std::nullopt;
  // O_NONBLOCK keeps the open from hanging if the path is a pipe, and O_NOFOLLOW refuses a link.
  // The type test and the verification then use this same descriptor, so both see the same file.
  UniqueFd fd(::open((*staged)->package.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  auto version = verify_update_package(
      {options_.settings.pubkey, (*staged)->signature, options_.current, release.version},
      fd.get());
  if (!version) return std::nullopt;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // Gives the page the same sequence as a real download, with the whole size as a single chunk.
  if (progress) {
    progress({DownloadEvent::Kind::Started, size, 0});
    progress({DownloadEvent::Kind::Progress, std::nullopt, size});
    progress({DownloadEvent::Kind::Finished, std::nullopt, 0});
  }
  return DownloadedPackage{(*staged)->package, version->text, true};
}

// Streams the package into a file of its own, then verifies it through the descriptor it was
// written with. Failures after the file is opened go through `discard`, which removes it. The
// staging lock is not held during the transfer; install() takes it later for the move.
Result<DownloadedPackage> Updater::download(const Release& release,
                                            const DownloadProgress& progress) const {
  if (!update_address_allowed(release.url)) {
    return fail("the update package's address does not use https");
  }
  // The package that waits for the next launch is the one asked for: nothing to fetch.
  if (auto staged = staged_already(release, progress)) return std::move(*staged);
  const UpdateStaging staging(options_.staging);
  const auto partial = staging.partial();
  std::error_code error;
  fs::create_directories(partial, error);
  if (error) return fail(fmt::format("cannot create {}: {}", partial.string(), error.message()));
  fs::permissions(options_.staging, fs::perms::owner_all, error);
  remove_abandoned(partial);
  GCharPtr unique(g_uuid_string_random());
  const auto file = partial / (std::string(unique.get()) + ".part");
  // The random name and O_EXCL give parallel downloads separate files. Read access is needed
  // because verification reads the data back through this descriptor.
  UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!fd) return fail(fmt::format("cannot create {}: {}", file.string(), errno_text(errno)));
  const auto discard = [&](std::string why) {
    ::unlink(file.c_str());
    return fail(std::move(why));
  };
  const auto too_large = [&] {
    return fmt::format("the update package is larger than the limit of {} bytes",
                       options_.max_package_bytes);
  };

  int write_error = 0;  // kept at the failure: libcurl's own calls change errno afterwards
  bool oversized = false;
  std::uint64_t received = 0;
  update_detail::Receiver receiver;
  receiver.started = [&](std::optional<std::uint64_t> length) {
    if (progress) progress({DownloadEvent::Kind::Started, length, 0});
  };
  receiver.chunk = [&](std::string_view chunk) {
    // Whatever length the server announced, no more than the limit is ever written.
    received += chunk.size();
    if (received > options_.max_package_bytes) {
      oversized = true;
      return false;
    }
    if (!write_all(fd.get(), chunk)) {
      write_error = errno;
      return false;
    }
    if (progress) progress({DownloadEvent::Kind::Progress, std::nullopt, chunk.size()});
    return true;
  };
  // No limit on the total time, since a large package may take long on a slow line. A stalled
  // transfer is ended by the low speed limit in http_get().
  const update_detail::Request request{release.url, "application/octet-stream", options_.user_agent,
                                       std::nullopt, options_.max_package_bytes};
  auto status = update_detail::http_get(request, receiver);
  // The size can fail in two ways: the receiver counted too much, or libcurl refused the announced
  // length. This and the write error are tested before the status because http_get() reports a
  // refusal by the receiver merely as a stopped transfer.
  if (oversized || (!status && status.error() == update_detail::kTooLarge)) {
    return discard(too_large());
  }
  if (write_error != 0)
    return discard(fmt::format("cannot write {}: {}", file.string(), errno_text(write_error)));
  if (!status) return discard("Download request failed: " + status.error());
  if (*status < 200 || *status >= 300) {
    return discard(fmt::format("Download request failed with status: {}", *status));
  }
  // Brings out write errors the system had put off, and gets the data to disk before a staging
  // record can name the file.
  if (::fsync(fd.get()) != 0)
    return discard(fmt::format("cannot write {}: {}", file.string(), errno_text(errno)));
  // Marks the end of the transfer, not its success: verification follows and can still fail.
  if (progress) progress({DownloadEvent::Kind::Finished, std::nullopt, 0});

  auto version = verify_update_package(
      {options_.settings.pubkey, release.signature, options_.current, release.version}, fd.get());
  if (!version) return discard(version.error());
  return DownloadedPackage{file, version->text, false};
}

// Puts the package in place for the next launch; the running program is not changed here.
Status Updater::install(const Release& release, const DownloadedPackage& package) const {
  // This return is needed, not just quicker: stage() begins by clearing the version folders and
  // would delete the very package it was given.
  if (package.staged) return {};
  const UpdateStaging staging(options_.staging);
  auto lock = staging.lock();
  if (!lock) return fail(lock.error());
  // The signature is stored with the package so that it can be verified again when it is next
  // opened.
  if (auto staged = staging.stage(package.version, package.file, package_file_name(release.url),
                                  release.signature);
      !staged) {
    return staged;
  }
  log::info(kTarget, fmt::format("update {} staged for the next launch", package.version));
  return {};
}

}  // namespace fw
