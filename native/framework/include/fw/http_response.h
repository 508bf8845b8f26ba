#pragma once
// A response of one of the framework's URI schemes, built by pure functions so that the
// serving rules can be tested without a web view.
#include <string>
#include <utility>
#include <vector>

namespace fw {

struct HttpResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

}  // namespace fw
