#pragma once
// A response of one of the framework's URI schemes, built by pure functions so that the
// serving rules can be tested without a web view.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fw/unique_fd.h"

namespace fw {

// Part of an open file sent as a body piece by piece, so a large file is never held in memory.
struct FileSpan {
  FileSpan(UniqueFd file, std::uint64_t from, std::uint64_t bytes)
      : fd(std::move(file)), offset(from), length(bytes) {}

  UniqueFd fd;
  std::uint64_t offset;
  std::uint64_t length;
};

struct HttpResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // When set, the body is this part of a file and `body` stays empty.
  std::shared_ptr<FileSpan> file_body;
};

}  // namespace fw
