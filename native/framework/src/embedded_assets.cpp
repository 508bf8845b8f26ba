// Answers the page scheme's requests from the embedded asset table.
#include <array>
#include <string>

#include "fw/assets.h"
#include "fw/content_type.h"
#include "fw/log.h"
#include "fw/percent_decode.h"

namespace fw {
namespace {

constexpr std::string_view kTarget = "fw::assets";
constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD

// Valid UTF-8 is copied; each maximal ill-formed subsequence becomes one U+FFFD, the way
// browsers decode, so a key that holds the replacement character is found as the page sees it.
std::string utf8_lossy(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t need = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xbf;
    if (c >= 0xc2 && c <= 0xdf) {
      need = 1;
    } else if (c == 0xe0) {
      need = 2;
      lo = 0xa0;
    } else if (c == 0xed) {
      need = 2;
      hi = 0x9f;
    } else if (c >= 0xe1 && c <= 0xef) {
      need = 2;
    } else if (c == 0xf0) {
      need = 3;
      lo = 0x90;
    } else if (c >= 0xf1 && c <= 0xf3) {
      need = 3;
    } else if (c == 0xf4) {
      need = 3;
      hi = 0x8f;
    } else {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool complete = true;
    for (std::size_t k = 0; k < need; ++k, ++j) {
      if (j >= in.size()) {
        complete = false;
        break;
      }
      const auto b = static_cast<unsigned char>(in[j]);
      const unsigned char first_lo = k == 0 ? lo : 0x80;
      const unsigned char first_hi = k == 0 ? hi : 0xbf;
      if (b < first_lo || b > first_hi) {
        complete = false;
        break;
      }
    }
    if (complete) {
      out.append(in.substr(i, j - i));
    } else {
      out += kReplacement;
    }
    i = j;
  }
  return out;
}

// The path as the table's keys see it, without the leading "/": query and fragment dropped, one
// trailing "/" removed, percent-decoded; the bare origin asks for "index.html".
std::string request_to_path(std::string_view request_path) {
  std::string_view raw = request_path.substr(0, request_path.find_first_of("?#"));
  if (raw.starts_with('/')) raw.remove_prefix(1);
  if (raw.ends_with('/')) raw.remove_suffix(1);
  std::string path = utf8_lossy(percent_decode(raw));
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
    response.body = utf8_lossy(*bytes);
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
