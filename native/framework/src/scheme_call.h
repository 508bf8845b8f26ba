#pragma once
// The WebKit side of the binary path (binary_call.h): the request body a command reads, and
// the answer that finishes the request.
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "fw/call.h"

namespace fw {

// Answers a call through its scheme request; main thread only, like every answer.
std::shared_ptr<Replier> scheme_replier(WebKitURISchemeRequest* request, std::string command);

// The body of the request, read as the command consumes it (an empty body when it has none).
std::unique_ptr<CallBody> scheme_request_body(WebKitURISchemeRequest* request);

}  // namespace fw
