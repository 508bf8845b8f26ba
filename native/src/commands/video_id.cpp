/*
 * Finds an 11-character video id in pasted text by cutting string views into pieces. Text that is
 * an id as a whole is answered at once. Otherwise the fragment is dropped, the query is searched
 * for "v", and the path is tried when that gives nothing. Each of these ways ends in is_id, so a
 * successful answer has the right length and alphabet.
 */
#include "commands/video_id.h"

#include <algorithm>
#include <array>

namespace vantorel {
namespace {

constexpr std::size_t kIdLength = 11;

bool is_id(std::string_view text) {
  return text.size() == kIdLength && std::ranges::all_of(text, [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
         });
}

// The part of `text` before the first of `stops`, and what follows it (without the stop).
std::pair<std::string_view, std::string_view> split_at(std::string_view text,
                                                       std::string_view stops) {
  const auto at = text.find_first_of(stops);
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + 1)};
}

std::string_view query_value(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    auto [pair, rest] = split_at(query, "&;");
    auto [name, value] = split_at(pair, "=");
    // The first match wins, even with an empty value: "v=&v=ID" answers empty.
    if (name == key) return value;
    query = rest;
  }
  return {};
}

}  // namespace

fw::Result<std::string> video_id_from(std::string_view text) {
  if (is_id(text)) return std::string(text);
  text = split_at(text, "#").first;
  auto [before_query, query] = split_at(text, "?");
  // A "v" that is present but no id fails here; a missing or empty one lets the path be tried.
  if (const auto v = query_value(query, "v"); !v.empty()) {
    if (is_id(v)) return std::string(v);
    return fw::fail(kNoVideoId);
  }
  // The path starts after the host: "https://host/path" or "host/path".
  std::string_view path = before_query;
  if (const auto scheme_end = path.find("://"); scheme_end != std::string_view::npos) {
    path.remove_prefix(scheme_end + 3);
  }
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) return fw::fail(kNoVideoId);
  path.remove_prefix(slash + 1);
  auto [first, rest] = split_at(path, "/");
  auto id = split_at(rest, "/").first;
  static constexpr std::array<std::string_view, 4> kIdPaths = {"embed", "shorts", "live", "v"};
  if (std::ranges::find(kIdPaths, first) != kIdPaths.end() && is_id(id)) return std::string(id);
  return fw::fail(kNoVideoId);
}

}  // namespace vantorel
