/*
 * Turns the text of a master playlist into JSON format records. The main loop walks the text line
 * by line, holds the attributes of the latest stream tag as pending, and joins them with the next
 * address line to make one record. Helpers split the attribute list, parse numbers strictly and
 * resolve relative addresses. Malformed attributes cost a record some of its fields, while an
 * address that is not http or https drops the whole record.
 */
#include "commands/hls_manifest.h"

#include <glib.h>

#include <charconv>
#include <map>
#include <memory>
#include <optional>

#include "commands/net_transfer.h"
#include "fw/gobject.h"

namespace vantorel {
namespace {

using nlohmann::json;

// Returns a view into the caller's text, so that text must outlive it. Carriage returns go only
// from the end, where CRLF line ends leave them.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// NAME=value pairs separated by commas; a quoted value may itself hold commas.
std::map<std::string, std::string, std::less<>> attributes(std::string_view list) {
  // The first of two attributes with the same name wins, since emplace leaves an existing entry
  // alone.
  std::map<std::string, std::string, std::less<>> result;
  std::size_t i = 0;
  while (i < list.size()) {
    const auto eq = list.find('=', i);
    if (eq == std::string_view::npos) break;
    std::string name(trim(list.substr(i, eq - i)));
    std::size_t end = eq + 1;
    std::string value;
    if (end < list.size() && list[end] == '"') {
      const auto close = list.find('"', end + 1);
      // An unclosed quote ends the parse; pairs already read are kept.
      if (close == std::string_view::npos) break;
      value = list.substr(end + 1, close - end - 1);
      // Searching from the closing quote skips commas inside the value:
      // CODECS="avc1,mp4a",BANDWIDTH=5 gives two attributes, not three.
      end = list.find(',', close);
    } else {
      end = list.find(',', end);
      value = trim(list.substr(eq + 1, end == std::string_view::npos ? end : end - eq - 1));
    }
    result.emplace(std::move(name), std::move(value));
    if (end == std::string_view::npos) break;
    i = end + 1;
  }
  return result;
}

template <class T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "1080" passes, while "1080p", " 1080" and an empty text
  // give nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool starts_with_any(std::string_view codec, std::initializer_list<std::string_view> prefixes) {
  for (auto prefix : prefixes) {
    if (codec.starts_with(prefix)) return true;
  }
  return false;
}

std::string resolve(const std::string& base, std::string_view reference) {
  std::string ref(reference);
  const fw::GCharPtr resolved(
      g_uri_resolve_relative(base.c_str(), ref.c_str(), G_URI_FLAGS_NONE, nullptr));
  // A reference that cannot be resolved comes back unchanged, leaving the caller's web address
  // check to judge it.
  return resolved ? std::string(resolved.get()) : ref;
}

json variant(const std::map<std::string, std::string, std::less<>>& attrs, std::string url,
             bool live) {
  std::vector<std::string> codecs;
  if (auto it = attrs.find("CODECS"); it != attrs.end()) {
    std::string_view rest = it->second;
    while (!rest.empty()) {
      const auto comma = rest.find(',');
      if (auto codec = trim(rest.substr(0, comma)); !codec.empty()) codecs.emplace_back(codec);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
  json format = json::object();
  json height = nullptr;
  if (auto it = attrs.find("RESOLUTION"); it != attrs.end()) {
    const auto x = it->second.find('x');
    const auto w = number<long>(std::string_view(it->second).substr(0, x));
    const auto h = x == std::string::npos
                       ? std::nullopt
                       : number<long>(std::string_view(it->second).substr(x + 1));
    // Width and height are set together or not at all, so "1920x" yields neither and height stays
    // null.
    if (w && h) {
      format["width"] = *w;
      height = *h;
    }
  }
  bool has_video = !height.is_null();
  bool has_audio = false;
  for (const auto& codec : codecs) {
    // A resolution alone marks the stream as video, even without CODECS. Audio is recognised by
    // codec prefix only.
    has_video =
        has_video || starts_with_any(codec, {"avc", "hvc", "hev", "vp0", "vp8", "vp9", "av01"});
    has_audio = has_audio || starts_with_any(codec, {"mp4a", "opus", "ac-3", "ec-3", "vorbis"});
  }
  std::string joined;
  for (const auto& codec : codecs) joined += (joined.empty() ? "" : ", ") + codec;
  format["mimeType"] =
      std::string(has_video ? "video/ts" : "audio/ts") + "; codecs=\"" + joined + "\"";
  format["height"] = height;
  if (!height.is_null()) format["qualityLabel"] = std::to_string(height.get<long>()) + "p";
  if (auto it = attrs.find("BANDWIDTH"); it != attrs.end()) {
    if (auto bandwidth = number<long>(it->second)) format["bitrate"] = *bandwidth;
  }
  if (auto it = attrs.find("FRAME-RATE"); it != attrs.end()) {
    // Adding a half before the cast rounds to the nearest whole rate: 29.97 becomes 30.47, then
    // 30.
    if (auto fps = number<double>(it->second)) format["fps"] = static_cast<long>(*fps + 0.5);
  }
  format["url"] = std::move(url);
  format["hasVideo"] = has_video;
  format["hasAudio"] = has_audio;
  format["isLive"] = live;
  format["isHLS"] = true;
  return format;
}

}  // namespace

std::vector<json> hls_formats(std::string_view manifest, const std::string& manifest_url,
                              bool live) {
  std::vector<json> formats;
  if (!trim(manifest.substr(0, manifest.find('\n'))).starts_with("#EXTM3U")) return formats;
  std::optional<std::map<std::string, std::string, std::less<>>> pending;
  while (!manifest.empty()) {
    const auto newline = manifest.find('\n');
    const auto line = trim(manifest.substr(0, newline));
    manifest =
        newline == std::string_view::npos ? std::string_view() : manifest.substr(newline + 1);
    static constexpr std::string_view kStream = "#EXT-X-STREAM-INF:";
    if (line.starts_with(kStream)) {
      // A second stream tag before any address line replaces the first one's attributes.
      pending = attributes(line.substr(kStream.size()));
    } else if (pending && !line.empty() && !line.starts_with('#')) {
      auto url = resolve(manifest_url, line);
      if (net::is_web_address(url)) formats.push_back(variant(*pending, std::move(url), live));
      // Each tag serves one address. Without this, a later plain line would produce another record
      // with the same attributes.
      pending.reset();
    }
  }
  return formats;
}

}  // namespace vantorel
