/*
 * Answers page requests for local files, with single byte ranges so that media can seek.
 * serve_local_file decodes the path, has the scope check it, opens the checked path and takes the
 * size from the open descriptor. decide_range then turns the Range header and that size into a
 * whole, partial or unsatisfiable answer. Small bodies are read into memory, while larger ones
 * hand the descriptor to a FileSpan. Refusals give 403, files that cannot be opened or read give
 * 404, and a range outside the file gives 416.
 */
#include "fw/asset_protocol.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "fw/gobject.h"
#include "fw/log.h"
#include "fw/percent_decode.h"
#include "fw/unique_fd.h"

namespace fw {
namespace {

constexpr std::string_view kLogTarget = "fw::asset_protocol";
constexpr std::string_view kPlainText = "text/plain; charset=utf-8";

// Types the pages preview, fixed here so they never depend on the desktop's MIME database.
constexpr std::array<std::pair<std::string_view, std::string_view>, 33> kKnownTypes{{
    {"aac", "audio/aac"},     {"avi", "video/x-msvideo"},   {"avif", "image/avif"},
    {"bmp", "image/bmp"},     {"flac", "audio/flac"},       {"gif", "image/gif"},
    {"heic", "image/heic"},   {"ico", "image/x-icon"},      {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},    {"json", "application/json"}, {"m4a", "audio/mp4"},
    {"m4v", "video/mp4"},     {"mkv", "video/x-matroska"},  {"mov", "video/quicktime"},
    {"mp3", "audio/mpeg"},    {"mp4", "video/mp4"},         {"oga", "audio/ogg"},
    {"ogg", "audio/ogg"},     {"ogv", "video/ogg"},         {"opus", "audio/opus"},
    {"otf", "font/otf"},      {"pdf", "application/pdf"},   {"png", "image/png"},
    {"svg", "image/svg+xml"}, {"tif", "image/tiff"},        {"tiff", "image/tiff"},
    {"ttf", "font/ttf"},      {"txt", "text/plain"},        {"wav", "audio/wav"},
    {"webm", "video/webm"},   {"webp", "image/webp"},       {"woff2", "font/woff2"},
}};

// Folds ASCII letters only, so the result does not depend on the locale as tolower would.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Digits only; a number too large for 64 bits saturates, which reads as "past any file end".
std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // The test runs before the multiplication, so the sum cannot wrap. Once value is kMax it stays
    // there, but later characters are still checked, and a letter after a huge number still makes
    // the text invalid.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return value;
}

// With both ends inclusive, the length is last - first + 1 and an empty range cannot be expressed;
// an empty file needs its own handling.
struct ByteRange {
  std::uint64_t first;
  std::uint64_t last;  // inclusive
};

enum class RangeOutcome { Whole, Partial, Unsatisfiable };

struct RangeDecision {
  RangeOutcome outcome;
  // Meaningful only when outcome is Partial; otherwise it stays zeroed.
  ByteRange range{};
};

// One "bytes=" range. A header we cannot read, or a list of several ranges, is ignored and
// the whole file is sent, as HTTP lets a server do.
RangeDecision decide_range(std::string_view header, std::uint64_t size) {
  constexpr RangeDecision kWhole{RangeOutcome::Whole};
  constexpr RangeDecision kUnsatisfiable{RangeOutcome::Unsatisfiable};
  const auto equals = header.find('=');
  if (equals == std::string_view::npos) return kWhole;
  const auto unit = trim(header.substr(0, equals));
  // The size test comes first because the comparison reads as many characters of "bytes" as unit
  // has. Only the header's side is lowered, so "Bytes" matches too.
  if (unit.size() != 5 || !std::equal(unit.begin(), unit.end(), "bytes",
                                      [](char a, char b) { return lower(a) == b; })) {
    return kWhole;
  }
  const auto spec = trim(header.substr(equals + 1));
  if (spec.find(',') != std::string_view::npos) return kWhole;
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return kWhole;
  const auto first_text = trim(spec.substr(0, dash));
  const auto last_text = trim(spec.substr(dash + 1));

  if (first_text.empty()) {  // "-n": the last n bytes
    const auto suffix = parse_number(last_text);
    if (!suffix) return kWhole;
    // Asking for the last 0 bytes, or for the end of an empty file, selects nothing. Leaving here
    // also keeps size - 1 below from wrapping.
    if (*suffix == 0 || size == 0) return kUnsatisfiable;
    // For a size of 1000, "-200" gives 800 to 999, and "-5000" is capped to the whole file, 0 to
    // 999.
    return {RangeOutcome::Partial, {size - std::min(*suffix, size), size - 1}};
  }
  const auto first = parse_number(first_text);
  if (!first) return kWhole;
  std::uint64_t last = 0;
  if (last_text.empty()) {  // "a-": open-ended, answered in chunks
    // Caps the end at the largest value when adding a chunk could overflow. With a chunk of 1000,
    // "500-" would end at 1499.
    last = *first > std::numeric_limits<std::uint64_t>::max() - kAssetRangeChunk
               ? std::numeric_limits<std::uint64_t>::max()
               : *first + kAssetRangeChunk - 1;
  } else {
    const auto given = parse_number(last_text);
    // A reversed range such as "9-3" is malformed rather than unsatisfiable, so it falls back to
    // the whole file.
    if (!given || *given < *first) return kWhole;
    last = *given;
  }
  // An empty file always stops here, so size - 1 cannot wrap. For a size of 1000, "900-5000"
  // becomes 900 to 999.
  if (*first >= size) return kUnsatisfiable;
  return {RangeOutcome::Partial, {*first, std::min(last, size - 1)}};
}

// Succeeds only with the full length. pread may return fewer bytes than asked, so the loop
// continues from done; after false, into holds unfinished data and must be dropped.
bool read_exactly(int fd, std::uint64_t offset, std::string& into, std::size_t length) {
  into.resize(length);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got =
        ::pread(fd, into.data() + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the file shrank while we read it
    done += static_cast<std::size_t>(got);
  }
  return true;
}

HttpResponse plain(int status, std::string body) {
  HttpResponse response;
  response.status = status;
  response.content_type = kPlainText;
  // Sent on error answers as well, so the page learns that ranges are supported whatever the
  // outcome.
  response.headers.emplace_back("Accept-Ranges", "bytes");
  response.body = std::move(body);
  return response;
}

HttpResponse not_found(const std::string& path) {
  return plain(404, "file not found: " + path);
}

// The page reads the path it asked for; the log, which travels with bug reports, only why.
HttpResponse forbidden(std::string message, const std::string& why) {
  log::error(kLogTarget, "asset protocol refused a path: " + why);
  return plain(403, std::move(message));
}

}  // namespace

std::string local_file_content_type(std::string_view file_name) {
  const auto slash = file_name.rfind('/');
  const auto base = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
  const auto dot = base.rfind('.');
  // A dot at the very start marks a hidden file, not an extension: ".png" has none, while
  // "a.tar.PNG" yields "png".
  if (dot != std::string_view::npos && dot > 0) {
    std::string extension;
    for (char c : base.substr(dot + 1)) extension.push_back(lower(c));
    for (const auto& [known, type] : kKnownTypes) {
      if (known == extension) return std::string(type);
    }
  }
  const std::string name(base);
  gboolean uncertain = FALSE;
  // No file content is passed, so GIO judges by the name alone; a guess it marks uncertain is
  // dropped in favour of the generic type.
  const GCharPtr guessed(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain));
  if (guessed && !uncertain) {
    const GCharPtr mime(g_content_type_get_mime_type(guessed.get()));
    if (mime) return mime.get();
  }
  return "application/octet-stream";
}

HttpResponse serve_local_file(const PathScope& scope, std::string_view request_path,
                              std::optional<std::string_view> range_header) {
  // Decoded once, before the check, so the scope judges the same text that the messages and the
  // content type use.
  const std::string path = percent_decode(request_path);
  auto checked = scope.check(path);
  if (!checked) {
    // Both refusals answer 403; they differ in the text for the page and in the short reason for
    // the log.
    if (checked.error().kind == Refusal::Traversal) {
      return forbidden(
          "asset protocol path \"" + path + "\" is not valid: " + checked.error().cause,
          "not valid");
    }
    return forbidden("asset protocol not configured to allow the path: " + path, "not allowed");
  }

  // The checked path holds no links, so O_NOFOLLOW refuses a link swapped in since the check.
  // O_NONBLOCK keeps a FIFO from stalling the open; regular files ignore it.
  UniqueFd file(
      ::open(checked->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  struct stat info {};
  // fstat asks about the open descriptor, not the path, so type and size belong to the very file
  // that will be read. Directories, devices and FIFOs end as 404.
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return not_found(path);
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);

  RangeDecision decision{RangeOutcome::Whole};
  if (range_header) decision = decide_range(*range_header, size);
  if (decision.outcome == RangeOutcome::Unsatisfiable) {
    HttpResponse response = plain(416, "");
    // The form with an asterisk names no range and tells the client the real size, so it can ask
    // again.
    response.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
    return response;
  }

  HttpResponse response;
  // Typed by the name the page asked for; a link's target may carry no extension.
  response.content_type = local_file_content_type(path);
  response.headers.emplace_back("Accept-Ranges", "bytes");
  // For an empty file this is only a filler, since 0 to 0 would mean one byte; the length below is
  // set to 0 separately.
  ByteRange range{0, size == 0 ? 0 : size - 1};
  if (decision.outcome == RangeOutcome::Partial) {
    // decide_range has already clamped both ends to the file. Bytes 800 to 999 of 1000 are
    // announced as "bytes 800-999/1000" with a length of 200.
    range = decision.range;
    response.status = 206;
    response.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                       std::to_string(range.last) + "/" +
                                                       std::to_string(size));
  }
  const auto length = size == 0 ? 0 : range.last - range.first + 1;
  // Past this limit the descriptor moves into the FileSpan, which the response shares, so it must
  // not be used through file afterwards.
  if (length > kAssetMemoryBody) {
    // Large answers (a whole video, a long closed range) are read as they are sent.
    response.file_body = std::make_shared<FileSpan>(std::move(file), range.first, length);
    return response;
  }
  // A short read becomes a 404 built from scratch, so a partly filled body never goes out under
  // headers promising more.
  if (!read_exactly(file.get(), range.first, response.body, static_cast<std::size_t>(length))) {
    return not_found(path);
  }
  return response;
}

}  // namespace fw
