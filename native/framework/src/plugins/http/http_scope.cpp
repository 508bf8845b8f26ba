// Which addresses a page may fetch: the address entries of its call's scope.
#include <nlohmann/json.hpp>

#include "fw/plugins/http_plugin.h"

namespace fw {
namespace {

// The pattern of an entry: {url: pattern} or the pattern itself.
const std::string* pattern_of(const nlohmann::json& entry) {
  if (entry.is_string()) return &entry.get_ref<const std::string&>();
  if (entry.is_object()) {
    auto url = entry.find("url");
    if (url != entry.end() && url->is_string()) return &url->get_ref<const std::string&>();
  }
  return nullptr;
}

bool any_matches(const std::vector<nlohmann::json>& entries, std::string_view url) {
  for (const auto& entry : entries) {
    const auto* pattern = pattern_of(entry);
    if (pattern != nullptr && url_pattern_matches(*pattern, url)) return true;
  }
  return false;
}

}  // namespace

bool url_pattern_matches(std::string_view pattern, std::string_view url) {
  // Greedy matching with one remembered star: on a mismatch the last "*" takes one more
  // character. Linear enough for addresses; no character but "*" is special.
  std::size_t p = 0, u = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (u < url.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = u;
    } else if (p < pattern.size() && pattern[p] == url[u]) {
      ++p;
      ++u;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      u = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool url_allowed(const CommandScope& scope, std::string_view url) {
  return any_matches(scope.allow, url) && !any_matches(scope.deny, url);
}

std::optional<std::string> redirect_refusal(const CommandScope& scope, std::string_view from,
                                            std::string_view to) {
  if (from.starts_with("https://") && !to.starts_with("https://")) {
    return "redirect refused: an https request is never redirected to http: " + std::string(to);
  }
  if (!url_allowed(scope, to)) {
    return "url not allowed on the configured scope: " + std::string(to);
  }
  return std::nullopt;
}

}  // namespace fw
