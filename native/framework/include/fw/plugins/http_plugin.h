#pragma once
// The HTTP plugin: pages fetch addresses that their call's scope allows, over http or https.
//
// A request takes four calls: `fetch` {clientConfig: {method, url, headers, data,
// connectTimeout, maxRedirections}} checks the address and answers a request id; `fetch_send`
// {rid} performs it on a worker thread and answers {status, statusText, url, headers, rid};
// `fetch_read_body` {rid} answers the body as {base64} and forgets the request; `fetch_cancel`
// {rid} stops it wherever it is.
//
// Address entries are {url: pattern} (or the pattern as a text). In a pattern "*" stands for
// any run of characters; every other character stands for itself, so a pattern without "*"
// allows exactly one address, character for character.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fw/call.h"
#include "fw/plugin.h"
#include "fw/result.h"

namespace fw {

bool url_pattern_matches(std::string_view pattern, std::string_view url);
// Some allow entry matches and no deny entry does.
bool url_allowed(const CommandScope& scope, std::string_view url);
// Why a redirect from `from` to `to` may not be followed, or nothing when it may: the target
// must be allowed like the address itself, and https never goes on over http.
std::optional<std::string> redirect_refusal(const CommandScope& scope, std::string_view from,
                                            std::string_view to);

class HttpPlugin : public Plugin {
 public:
  HttpPlugin();
  ~HttpPlugin() override;
  HttpPlugin(const HttpPlugin&) = delete;
  HttpPlugin& operator=(const HttpPlugin&) = delete;

  std::string_view name() const override { return "http"; }
  // Cancels every request; transfers under way end at their next progress check.
  void stop() override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace fw
