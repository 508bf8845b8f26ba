#include "scheme_call.h"

#include <nlohmann/json.hpp>

#include "fw/gobject.h"
#include "uri_scheme.h"

namespace fw {
namespace {

HttpResponse answer(std::string content_type) {
  HttpResponse response;
  response.content_type = std::move(content_type);
  // Every call runs afresh: a file read twice may have changed in between.
  response.headers.emplace_back("Cache-Control", "no-store");
  return response;
}

class SchemeReplier : public Replier {
 public:
  SchemeReplier(WebKitURISchemeRequest* request, std::string command)
      : request_(retain(request)), command_(std::move(command)) {}

  ~SchemeReplier() override {
    // A call must never leave its page waiting forever.
    if (request_) reject("Command " + command_ + " ended without an answer");
  }

  void resolve(const nlohmann::json& value) override { envelope({{"ok", value}}); }
  void reject(const std::string& text) override { envelope({{"err", text}}); }
  bool takes_bytes() const override { return true; }

  void resolve_bytes(CallBytes bytes) override {
    auto response = answer("application/octet-stream");
    if (auto* file = std::get_if<std::shared_ptr<FileSpan>>(&bytes)) {
      response.file_body = std::move(*file);
    } else {
      response.body = std::move(std::get<std::string>(bytes));
    }
    // The page makes room for the whole answer once and fills it as the bytes arrive.
    const auto length = response.file_body ? response.file_body->length : response.body.size();
    response.headers.emplace_back("Content-Length", std::to_string(length));
    send(std::move(response));
  }

 private:
  void envelope(const nlohmann::json& value) {
    auto response = answer("application/json");
    // Invalid UTF-8 in a result (a tool's raw output) is replaced instead of throwing.
    response.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    send(std::move(response));
  }

  void send(HttpResponse response) {
    if (!request_) return;
    const auto request = std::move(request_);
    finish_scheme_request(request.get(), std::move(response));
  }

  GObjectPtr<WebKitURISchemeRequest> request_;
  std::string command_;
};

// WebKit hands the body over as a stream over the bytes it already holds: reading it copies
// each piece once, into the command's own buffer.
class StreamBody : public CallBody {
 public:
  explicit StreamBody(GInputStream* stream) : stream_(adopt(stream)) {}

  Result<std::size_t> read(std::span<char> into) override {
    if (!stream_ || into.empty()) return 0;
    GError* raw = nullptr;
    const gssize got = g_input_stream_read(stream_.get(), into.data(), into.size(), nullptr, &raw);
    const GErrorPtr error(raw);
    if (got < 0) {
      return fail(std::string("the page's data could not be read: ") +
                  (error ? error->message : "unknown error"));
    }
    return static_cast<std::size_t>(got);
  }

 private:
  GObjectPtr<GInputStream> stream_;
};

}  // namespace

std::shared_ptr<Replier> scheme_replier(WebKitURISchemeRequest* request, std::string command) {
  return std::make_shared<SchemeReplier>(request, std::move(command));
}

std::unique_ptr<CallBody> scheme_request_body(WebKitURISchemeRequest* request) {
  return std::make_unique<StreamBody>(webkit_uri_scheme_request_get_http_body(request));
}

}  // namespace fw
