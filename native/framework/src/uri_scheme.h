#pragma once
// Glue between WebKit's custom URI schemes and the framework's pure response builders.
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "fw/http_response.h"
#include "fw/worker_pool.h"

namespace fw {

struct SchemeRequest {
  std::string path;  // everything after "<scheme>://<host>", query and fragment included
  std::optional<std::string> range;
  std::string window_label;  // the window whose view asked; empty when unknown
};

struct SchemeHandler {
  std::string scheme;
  std::string host = "localhost";
  std::function<HttpResponse(const SchemeRequest&)> serve;
  // Disk reads go to the workers; the answer is finished on the main thread.
  WorkerPool* workers = nullptr;
  // With workers: which requests go to them (all when unset); the rest are served at once.
  std::function<bool(const SchemeRequest&)> reads_disk;
  // Looked at first: a request it takes (answering true) is its own to finish, on the main
  // thread, now or later.
  std::function<bool(WebKitURISchemeRequest*, const SchemeRequest&)> take;
  // The label of the window that holds a view (main thread); unset: requests carry none.
  std::function<std::string(WebKitWebView*)> label_of;
};

// The handler must outlive the context.
void register_scheme(WebKitWebContext* context, SchemeHandler* handler);

// Answers a request of one of our schemes. Main thread only.
void finish_scheme_request(WebKitURISchemeRequest* request, HttpResponse response);

}  // namespace fw
