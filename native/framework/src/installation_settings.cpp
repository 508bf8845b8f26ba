/*
 * Reads two JSON files, the resource file first and the user's second, and merges them into one
 * object whose non-empty strings are then looked up by dotted path. A file that does not exist
 * counts as empty, while any other read failure or malformed content ends the load with an error.
 * Two helpers stand beside this: one reduces a URL to an origin strict enough for a policy header,
 * the other logs an unset setting once per process.
 */
#include "fw/installation_settings.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "fw/gobject.h"
#include "fw/log.h"
#include "fw/unique_fd.h"

namespace fw {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "fw";

// `present` false means the file does not exist, which is no error. `mode` stays 0 when fstat
// fails, and the permission check in load() then finds no bits to warn about.
struct FileText {
  bool present = false;
  std::string text;
  mode_t mode = 0;
};

Result<FileText> read_file(const fs::path& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) {
    // Only a missing file is tolerated; one that exists but cannot be opened fails the load
    // instead of passing for absent.
    if (errno == ENOENT) return FileText{};
    return fail("cannot read installation settings file " + path.string() + ": " +
                std::strerror(errno));
  }
  FileText file{true, {}, 0};
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0) file.mode = info.st_mode;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail("cannot read installation settings file " + path.string() + ": " +
                  std::strerror(errno));
    }
    file.text.append(buffer, static_cast<std::size_t>(got));
  }
  return file;
}

Result<nlohmann::json> parse_object(const fs::path& path, const std::string& text) {
  nlohmann::json value;
  try {
    // Empty text is a parse error too, so an existing but empty file fails the load.
    value = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    return fail("invalid installation settings file " + path.string() + ": " + error.what());
  }
  if (!value.is_object()) {
    return fail("invalid installation settings file " + path.string() +
                ": the top level is not a JSON object");
  }
  return value;
}

// Merges key by key only where both sides hold an object; anything else, arrays and null included,
// replaces the old value whole. {"a":{"x":1,"y":2}} overlaid with {"a":{"y":3}} gives
// {"a":{"x":1,"y":3}}.
void merge_into(nlohmann::json& base, const nlohmann::json& over) {
  for (const auto& [key, value] : over.items()) {
    auto found = base.find(key);
    if (found != base.end() && found->is_object() && value.is_object()) {
      merge_into(*found, value);
    } else {
      base[key] = value;
    }
  }
}

// An empty host would pass, so origin_of() turns that away first.
bool is_host_name(std::string_view host) {
  for (const char c : host) {
    if (!g_ascii_isalnum(c) && c != '-' && c != '.') return false;
  }
  return true;
}

// Checks the characters only; the dot admits forms with an embedded IPv4 address, such as
// ::ffff:1.2.3.4.
bool is_ipv6_literal(std::string_view host) {
  for (const char c : host) {
    if (!g_ascii_isxdigit(c) && c != ':' && c != '.') return false;
  }
  return true;
}

int default_port(std::string_view scheme) {
  return scheme == "https" || scheme == "wss" ? 443 : 80;
}

}  // namespace

InstallationSettings::InstallationSettings() : settings_(nlohmann::json::object()) {}

InstallationSettings::InstallationSettings(nlohmann::json settings)
    : settings_(settings.is_object() ? std::move(settings) : nlohmann::json::object()) {}

Result<InstallationSettings> InstallationSettings::load(const fs::path& resource_file,
                                                        const fs::path& user_file) {
  nlohmann::json merged = nlohmann::json::object();
  // The order is the precedence: the user's file is merged last and wins.
  for (const auto* path : {&resource_file, &user_file}) {
    auto file = read_file(*path);
    if (!file) return fail(file.error());
    if (!file->present) continue;
    auto object = parse_object(*path, file->text);
    if (!object) return fail(object.error());
    // The user's copy is where keys get pasted; say so when others can read it, but use it.
    if (path == &user_file && !object->empty() && (file->mode & 044) != 0) {
      // 044 covers the read bits of group and others: 0644 gets here, 0600 does not.
      log::warn(kLogTarget,
                "installation settings file " + path->string() + " is readable by other users");
    }
    merge_into(merged, *object);
  }
  return InstallationSettings(std::move(merged));
}

// For "a.bc" the first round takes key "a" and moves start to 2, the second finds no further dot
// and takes "bc". A key that itself contains a dot cannot be reached. A missing key, a value that
// is not a string and an empty string all give the same answer: nothing.
std::optional<std::string> InstallationSettings::text(std::string_view dotted_path) const {
  const nlohmann::json* node = &settings_;
  std::size_t start = 0;
  for (;;) {
    const auto dot = dotted_path.find('.', start);
    const auto key = dotted_path.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (!node->is_object()) return std::nullopt;
    const auto found = node->find(key);
    if (found == node->end()) return std::nullopt;
    node = &*found;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (!node->is_string()) return std::nullopt;
  auto value = node->get<std::string>();
  if (value.empty()) return std::nullopt;
  return value;
}

std::optional<std::string> origin_of(std::string_view url) {
  // g_uri_parse() takes a C string and would stop at an embedded NUL, judging only the front part
  // of the URL.
  if (url.empty() || url.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string text(url);
  const GUriPtr uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return std::nullopt;

  const std::string scheme = g_uri_get_scheme(uri.get());  // always lower case
  if (scheme != "http" && scheme != "https" && scheme != "ws" && scheme != "wss") {
    return std::nullopt;
  }
  const char* raw_host = g_uri_get_host(uri.get());
  if (raw_host == nullptr || *raw_host == '\0') return std::nullopt;
  const GCharPtr lower(g_ascii_strdown(raw_host, -1));
  std::string host = lower.get();
  // The origin ends up in a policy header: only plain host names and address literals pass,
  // never characters that could start another source or directive.
  if (host.find(':') != std::string::npos) {
    if (!is_ipv6_literal(host)) return std::nullopt;
    // GLib hands out an IPv6 host without its brackets; they go back on so that a port can follow
    // unambiguously.
    host = "[" + host + "]";
  } else if (!is_host_name(host)) {
    return std::nullopt;
  }

  std::string origin = scheme + "://" + host;
  const int port = g_uri_get_port(uri.get());  // -1 when none is given
  if (port == 0) return std::nullopt;
  if (port > 0 && port != default_port(scheme)) origin += ":" + std::to_string(port);
  return origin;
}

void note_unset_setting(std::string_view dotted_path) {
  static std::mutex guard;
  static std::set<std::string, std::less<>> noted;
  {
    const std::lock_guard lock(guard);
    // The lock covers only the set and is released before logging, so no log sink runs while it is
    // held.
    if (!noted.emplace(dotted_path).second) return;
  }
  log::debug(kLogTarget, "installation setting " + std::string(dotted_path) +
                             " is not set; what it names is off");
}

}  // namespace fw
