/*
 * Serves files under request paths that begin with one of a fixed set of folder names. The
 * constructor turns each usable name into a prefix, an encoded root and a plain root; find picks
 * the entry for a request, and serve joins the encoded root with the rest of the path and lets
 * serve_local_file answer within a scope of just that folder. A path outside every prefix yields
 * nullopt, which is different from a failed response.
 */
#include "fw/page_folders.h"

#include "fw/asset_protocol.h"
#include "fw/log.h"
#include "fw/path_scope.h"

namespace fw {
namespace {

constexpr std::string_view kLogTarget = "fw::page_folders";

bool unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

std::string percent_encode_path(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char raw : path) {
    // Unsigned, because a negative char would index kHex out of range. A space (0x20) becomes
    // "%20", and the two UTF-8 bytes C3 A9 become "%C3%A9".
    const auto c = static_cast<unsigned char>(raw);
    if (unreserved(c)) {
      out.push_back(raw);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// A name has to stay a single component: appending an absolute one with operator/ would replace
// the resource folder altogether.
bool plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

PageFolders::PageFolders(const std::vector<std::string>& names,
                         const std::filesystem::path& resource) {
  for (const auto& name : names) {
    if (!plain_name(name)) continue;
    const auto root = resource / name;
    folders_.push_back({"/" + name + "/", percent_encode_path(root.native()), root});
  }
}

const PageFolders::Folder* PageFolders::find(std::string_view request_path) const {
  const auto path = request_path.substr(0, request_path.find_first_of("?#"));
  // The prefix ends in "/", so a folder "data" takes "/data/a.png" but neither "/data" nor
  // "/database/a.png".
  for (const auto& folder : folders_) {
    if (path.starts_with(folder.prefix)) return &folder;
  }
  return nullptr;
}

bool PageFolders::holds(std::string_view request_path) const {
  return find(request_path) != nullptr;
}

std::optional<HttpResponse> PageFolders::serve(std::string_view request_path,
                                               std::optional<std::string_view> range) const {
  const auto* folder = find(request_path);
  if (folder == nullptr) return std::nullopt;
  const auto path = request_path.substr(0, request_path.find_first_of("?#"));
  log::debug(kLogTarget, "serving " + std::string(path));
  const PathScope scope({"$FOLDER/**"}, {}, {{"FOLDER", folder->root}});
  std::string file = folder->encoded_root;
  file.push_back('/');
  file.append(path.substr(folder->prefix.size()));
  return serve_local_file(scope, file, range);
}

}  // namespace fw
