#pragma once
// Folders of the resource folder that the page scheme serves beside the embedded pages: the
// page's own origin, "/<folder>/<file>", answers the file "<resource>/<folder>/<file>". Pages
// fetch what the installation ships this way (the same fetch that would reach a remote
// server), with no network and no scope of the asset protocol.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fw/http_response.h"

namespace fw {

class PageFolders {
 public:
  PageFolders() = default;
  // `names`: plain folder names of the resource folder ("libraries"); a name with a "/" or
  // one that is empty, "." or ".." is left out.
  PageFolders(const std::vector<std::string>& names, const std::filesystem::path& resource);

  // Nothing when `request_path` (the path part of the address, percent-encoded, query and
  // fragment allowed) lies in none of the folders. Otherwise the answer of the asset protocol's
  // file server for it: 404 for a file that is not there (never the pages' fallback
  // document), 403 for a path that leaves the folder or names a hidden entry.
  // True when `request_path` lies in one of the folders (and so reads the disk).
  bool holds(std::string_view request_path) const;

  std::optional<HttpResponse> serve(std::string_view request_path,
                                    std::optional<std::string_view> range) const;

 private:
  struct Folder {
    std::string prefix;        // "/libraries/"
    std::string encoded_root;  // the folder's absolute path, percent-encoded
    std::filesystem::path root;
  };
  const Folder* find(std::string_view request_path) const;

  std::vector<Folder> folders_;
};

}  // namespace fw
