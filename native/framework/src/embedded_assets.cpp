// Answers the page scheme's requests from the embedded asset table.
#include <array>
#include <string>

#include "fw/assets.h"
#include "fw/content_type.h"
#include "fw/log.h"
#include "fw/percent_decode.h"
#include "fw/utf8.h"

namespace fw {
namespace {

constexpr std::string_view kTarget = "fw::assets";

// The path as the table's keys see it, without the leading "/": query and fragment dropped, one
// trailing "/" removed, percent-decoded, and invalid UTF-8 replaced as browsers replace it (a key
// that holds U+FFFD is found as the page sees it); the bare origin asks for "index.html".
std::string request_to_path(std::string_view request_path) {
  std::string_view raw = request_path.substr(0, request_path.find_first_of("?#"));
  if (raw.starts_with('/')) raw.remove_prefix(1);
  if (raw.ends_with('/')) raw.remove_suffix(1);
  std::string path = decode_lossy_utf8(percent_decode(raw));
  if (path.empty()) path = "index.html";
  return path;
}

HttpResponse not_found(const std::string& path) {
  HttpResponse response;
  response.status = 500;
  response.content_type = "text/plain";
  response.body = "asset not found: " + path;
  return response;
}

}  // namespace

HttpResponse serve_embedded_asset(const AssetTable& table, const Csp* policy,
                                  std::string_view request_path) {
  const std::string path = request_to_path(request_path);
  const std::array<std::string, 4> candidates{path, path + ".html", path + "/index.html",
                                              "index.html"};
  const AssetEntry* entry = nullptr;
  for (std::size_t i = 0;; ++i) {
    entry = table.find("/" + candidates[i]);
    if (entry != nullptr) break;
    if (i + 1 == candidates.size()) {
      log::error(kTarget, "asset not found: " + path);
      return not_found(path);
    }
    log::debug(kTarget,
               "asset \"" + candidates[i] + "\" not found, trying \"" + candidates[i + 1] + "\"");
  }

  std::optional<std::string> bytes = decompress_asset(entry->stream);
  if (!bytes) {
    log::error(kTarget, "asset \"" + std::string(entry->key) + "\" does not decode");
    return not_found(path);
  }

  HttpResponse response;
  response.content_type = std::string(content_type_for(entry->key, *bytes));
  if (entry->key.ends_with(".html")) {
    response.body = decode_lossy_utf8(*bytes);
    if (policy != nullptr) {
      const std::vector<std::string_view> hashes = table.hashes_for(entry->key);
      response.headers.emplace_back("Content-Security-Policy", render_page_policy(*policy, hashes));
    }
  } else {
    response.body = std::move(*bytes);
  }
  return response;
}

}  // namespace fw
