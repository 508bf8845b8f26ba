/*
 * Answers WebKit's requests for a custom scheme with the responses a SchemeHandler builds. A
 * request is checked against the handler's origin, parsed and offered to take; if that declines,
 * serve runs either at once or on a worker. Both ways end in finish_scheme_request on the main
 * thread.
 */
#include "uri_scheme.h"

#include <libsoup/soup.h>

#include <memory>

#include "file_span_stream.h"
#include "fw/gobject.h"
#include "fw/main_thread.h"

namespace fw {
namespace {

// Moves the body out of the response, so it can be called once per response; the status, type and
// headers stay usable.
GObjectPtr<GInputStream> body_stream(HttpResponse& response, gint64& length) {
  if (response.file_body) {
    length = static_cast<gint64>(response.file_body->length);
    return adopt(file_span_stream_new(std::move(response.file_body)));
  }
  // The string moves to the heap so that GBytes can point into it without a copy. It is deleted
  // with the last reference to the bytes, which the stream shares.
  auto* body = new std::string(std::move(response.body));
  length = static_cast<gint64>(body->size());
  const GBytesPtr bytes(g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      body));
  return adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
}

}  // namespace

void finish_scheme_request(WebKitURISchemeRequest* request, HttpResponse response) {
  gint64 length = 0;
  auto stream = body_stream(response, length);
  auto scheme_response = adopt(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(scheme_response.get(), static_cast<guint>(response.status),
                                        nullptr);
  if (!response.content_type.empty()) {
    webkit_uri_scheme_response_set_content_type(scheme_response.get(),
                                                response.content_type.c_str());
  }
  auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  // Replaces rather than appends, as the handler's own headers may already hold a Content-Type.
  if (!response.content_type.empty()) {
    soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(scheme_response.get(), headers);  // takes it
  webkit_uri_scheme_request_finish_with_response(request, scheme_response.get());
}

namespace {

HttpResponse not_found() {
  HttpResponse response;
  response.status = 404;
  response.content_type = "text/plain";
  response.body = "not found";
  return response;
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* handler = static_cast<SchemeHandler*>(data);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  const std::string origin = handler->scheme + "://" + handler->host;
  if (!uri.starts_with(origin) || (uri.size() > origin.size() && uri[origin.size()] != '/' &&
                                   uri[origin.size()] != '?' && uri[origin.size()] != '#')) {
    finish_scheme_request(request, not_found());
    return;
  }
  SchemeRequest parsed{uri.substr(origin.size()), std::nullopt, std::string()};
  if (handler->label_of) {
    parsed.window_label = handler->label_of(webkit_uri_scheme_request_get_web_view(request));
  }
  if (auto* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    if (const char* range = soup_message_headers_get_one(headers, "Range")) parsed.range = range;
  }
  if (handler->take && handler->take(request, parsed)) return;
  if (!handler->workers || (handler->reads_disk && !handler->reads_disk(parsed))) {
    finish_scheme_request(request, handler->serve(parsed));
    return;
  }
  // WebKit's request must stay alive after this callback returns, until the worker's answer is
  // finished.
  auto held = retain(request);
  // The handler is captured as a raw pointer and must outlive the job. serve runs off the main
  // thread here, so it must be fit for that.
  handler->workers->post([handler, parsed = std::move(parsed), held = std::move(held)]() mutable {
    auto response = handler->serve(parsed);
    // The reference moves along with the response, so the request is finished on the main thread.
    run_on_main([held = std::move(held), response = std::move(response)]() mutable {
      finish_scheme_request(held.get(), std::move(response));
    });
  });
}

}  // namespace

// The null is the destroy callback: WebKit does not free the handler, which stays the caller's.
void register_scheme(WebKitWebContext* context, SchemeHandler* handler) {
  webkit_web_context_register_uri_scheme(context, handler->scheme.c_str(), on_request, handler,
                                         nullptr);
}

}  // namespace fw
