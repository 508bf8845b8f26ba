// The HTTP plugin against a recording loopback server: which addresses a call may
// fetch, what reaches the server, what the page gets back, and canceling.
#include "fw/plugins/http_plugin.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../src/plugins/http/http_transfer.h"
#include "fw/gobject.h"
#include "fw/testing/calls.h"
#include "fw/testing/loopback_http_server.h"

namespace fw {
namespace {

using nlohmann::json;

TEST(HttpScope, PatternsMatchTheWholeAddress) {
  struct Case {
    const char* pattern;
    const char* url;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"https://ev.example/app/event", "https://ev.example/app/event", true},
      {"https://ev.example/app/event", "https://ev.example/app/event/", false},
      {"https://ev.example/app/event", "https://ev.example/app/event?x=1", false},
      {"https://ev.example/app/event", "https://ev.example/app/even", false},
      {"https://ev.example/app/event", "http://ev.example/app/event", false},
      {"https://ev.example/app/event", "https://EV.example/app/event", false},
      {"https://ev.example/app/event", "https://ev.example.evil/app/event", false},
      {"https://ev.example/app/event", "https://ev.example/app/event#f", false},
      {"https://ev.example/app/event", "https://user@ev.example/app/event", false},
      // "?" and "[" are ordinary characters of an address, not wildcards.
      {"https://ev.example/a?b", "https://ev.example/a?b", true},
      {"https://ev.example/a?b", "https://ev.example/axb", false},
      {"https://ev.example/[x]", "https://ev.example/x", false},
      {"https://ev.example/*", "https://ev.example/", true},
      {"https://ev.example/*", "https://ev.example/a/b?c", true},
      {"https://ev.example/*", "https://ev.example.evil/x", false},
      {"https://*.example/x", "https://a.b.example/x", true},
      {"https://ev.example/*/end", "https://ev.example/a/b/end", true},
      {"https://ev.example/*/end", "https://ev.example/a/b/end/x", false},
      {"*", "anything at all", true},
      {"", "", true},
      {"", "x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(url_pattern_matches(c.pattern, c.url), c.matches) << c.pattern << " vs " << c.url;
  }
}

TEST(HttpScope, EntriesAndDenials) {
  CommandScope scope;
  scope.allow = {json{{"url", "https://a.example/*"}}, json("https://b.example/x"),
                 json{{"path", "$HOME/**"}}};
  scope.deny = {json{{"url", "https://a.example/private/*"}}};
  EXPECT_TRUE(url_allowed(scope, "https://a.example/ok"));
  EXPECT_TRUE(url_allowed(scope, "https://b.example/x"));
  EXPECT_FALSE(url_allowed(scope, "https://a.example/private/key"));
  EXPECT_FALSE(url_allowed(scope, "$HOME/file"));
  EXPECT_FALSE(url_allowed(CommandScope{}, "https://a.example/ok"));
}

// ------------------------------------------------------------------ plugin against a server

using testing::LoopbackHttpServer;
using testing::RecordedRequest;

struct Answer {
  std::optional<json> value;
  std::optional<std::string> error;
};

class HttpPluginTest : public ::testing::Test {
 protected:
  void TearDown() override { plugin.stop(); }

  std::shared_ptr<testing::Answer> start(const std::string& command, json args,
                                         const CommandScope& scope) {
    return calls.start(plugin, command, std::move(args), {.window = "tray", .scope = scope});
  }

  static bool wait_for(const testing::Answer& answer,
                       std::chrono::milliseconds limit = std::chrono::seconds(15)) {
    return testing::pump_until([&] { return answer.done; }, limit);
  }

  Answer call(const std::string& command, json args, const CommandScope& scope = {}) {
    auto answer = start(command, std::move(args), scope);
    EXPECT_TRUE(wait_for(*answer)) << command << " got no answer";
    if (answer->error) return {std::nullopt, answer->error};
    return {answer->value, std::nullopt};
  }

  static CommandScope allowing(const std::string& pattern) {
    CommandScope scope;
    scope.allow.push_back(json{{"url", pattern}});
    return scope;
  }

  HttpPlugin plugin;
  // After the plugin: its workers end before the plugin goes.
  testing::CallRecorder calls;
};

std::string decode(const json& body) {
  gsize size = 0;
  const std::unique_ptr<guchar, GFree> bytes(
      g_base64_decode(body["base64"].get<std::string>().c_str(), &size));
  return std::string(reinterpret_cast<const char*>(bytes.get()), size);
}

TEST_F(HttpPluginTest, AnAllowedRequestArrivesAsThePageMadeItAndItsAnswerComesBack) {
  LoopbackHttpServer server([](const RecordedRequest&, std::stop_token) {
    return std::string(
        "HTTP/1.1 201 Created\r\nContent-Type: text/plain\r\nX-Reply: yes\r\n"
        "Content-Length: 7\r\nConnection: close\r\n\r\nstored\xff");
  });
  const auto url = server.url("/app/event");
  const auto scope = allowing(url);
  const std::string body = R"({"event":"APP_START","payload":{"n":1}})";
  auto made = call("fetch",
                   {{"clientConfig",
                     {{"method", "post"},
                      {"url", url},
                      {"headers", {{"Content-Type", "application/json"}, {"X-Test", "a b"}}},
                      {"data", body},
                      {"connectTimeout", 5000},
                      {"maxRedirections", 0}}}},
                   scope);
  ASSERT_TRUE(made.value) << made.error.value_or("");
  const auto rid = made.value->get<std::uint32_t>();

  auto head = call("fetch_send", {{"rid", rid}}, scope);
  ASSERT_TRUE(head.value) << head.error.value_or("");
  EXPECT_EQ((*head.value)["status"], 201);
  EXPECT_EQ((*head.value)["statusText"], "Created");
  EXPECT_EQ((*head.value)["url"], url);
  EXPECT_EQ((*head.value)["rid"], rid);
  EXPECT_NE(std::ranges::find((*head.value)["headers"], json{"X-Reply", "yes"}),
            (*head.value)["headers"].end())
      << head.value->dump();

  auto read = call("fetch_read_body", {{"rid", rid}}, scope);
  ASSERT_TRUE(read.value) << read.error.value_or("");
  EXPECT_EQ(decode(*read.value), "stored\xff");  // bytes, untouched by any text decoding
  // The request is forgotten once its body was read.
  EXPECT_EQ(call("fetch_read_body", {{"rid", rid}}, scope).error,
            "unknown request id " + std::to_string(rid));

  auto seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/app/event");
  EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].header("X-Test"), "a b");
  EXPECT_EQ(seen[0].body, body);
}

TEST_F(HttpPluginTest, BodiesAndMethods) {
  LoopbackHttpServer server([](const RecordedRequest&, std::stop_token) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  const auto url = server.url("/x");
  const auto scope = allowing(url);
  struct Case {
    json config;
    std::string method;
    std::string body;
    std::string content_type;
  };
  const std::vector<Case> cases = {
      {{{"url", url}}, "GET", "", ""},
      {{{"url", url}, {"method", "PUT"}, {"data", {{"base64", "AAEC/w=="}}}},
       "PUT",
       std::string("\x00\x01\x02\xff", 4),
       ""},  // no form type made up for a body the page did not label
      {{{"url", url}, {"method", "DELETE"}}, "DELETE", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config.dump());
    auto made = call("fetch", {{"clientConfig", c.config}}, scope);
    ASSERT_TRUE(made.value) << made.error.value_or("");
    auto head = call("fetch_send", {{"rid", *made.value}}, scope);
    ASSERT_TRUE(head.value) << head.error.value_or("");
    auto seen = server.requests().back();
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.body, c.body);
    EXPECT_EQ(seen.header("Content-Type").value_or(""), c.content_type);
    call("fetch_read_body", {{"rid", *made.value}}, scope);
  }
}

TEST_F(HttpPluginTest, AddressesOutsideTheScopeAreRefusedWithoutAConnection) {
  LoopbackHttpServer server([](const RecordedRequest&, std::stop_token) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  const auto allowed = server.url("/app/event");
  const auto scope = allowing(allowed);
  for (const auto& url :
       {server.url("/app/other"), server.url("/app/event/"), server.url("/app/event?x"),
        server.url("/app/event#x"), "http://localhost:" + allowed.substr(allowed.rfind(':') + 1),
        "https://127.0.0.1" + allowed.substr(allowed.rfind(':')), std::string("file:///etc/passwd"),
        allowed + " ", std::string()}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(call("fetch", {{"clientConfig", {{"url", url}}}}, scope).error,
              "url not allowed on the configured scope: " + url);
  }
  // A window whose grants carry no address may fetch nothing.
  EXPECT_EQ(call("fetch", {{"clientConfig", {{"url", allowed}}}}).error,
            "url not allowed on the configured scope: " + allowed);
  EXPECT_EQ(server.connections(), 0);
}

TEST_F(HttpPluginTest, OnlyHttpAndHttpsAreFetchedWhateverTheScope) {
  const auto everything = allowing("*");
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/x",
                          "dict://127.0.0.1/x", "not an address"}) {
    EXPECT_EQ(call("fetch", {{"clientConfig", {{"url", url}}}}, everything).error,
              "url scheme not allowed: only http and https addresses are fetched")
        << url;
  }
}

TEST_F(HttpPluginTest, ARedirectToAnotherSchemeIsNotFollowed) {
  LoopbackHttpServer server([](const RecordedRequest&, std::stop_token) {
    return std::string(
        "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n"
        "Connection: close\r\n\r\n");
  });
  const auto scope = allowing(server.url("/*"));
  auto made = call("fetch", {{"clientConfig", {{"url", server.url("/go")}}}}, scope);
  ASSERT_TRUE(made.value);
  auto head = call("fetch_send", {{"rid", *made.value}}, scope);
  ASSERT_TRUE(head.error.has_value()) << head.value->dump();
  EXPECT_TRUE(head.error->starts_with("error sending request: ")) << *head.error;
  EXPECT_EQ(server.connections(), 1);
}

TEST_F(HttpPluginTest, RequestsThatCouldSplitOrLoseBytesAreRefused) {
  const auto scope = allowing("http://127.0.0.1/*");
  struct Case {
    json config;
    std::string error;
  };
  const std::string url = "http://127.0.0.1/x";
  const std::vector<Case> cases = {
      {{{"url", url}, {"headers", {{"X-A", "1\r\nX-Injected: 1"}}}},
       "invalid args `headers`: a header name or value is not allowed"},
      {{{"url", url}, {"headers", {{"Bad Name", "1"}}}},
       "invalid args `headers`: a header name or value is not allowed"},
      {{{"url", url}, {"method", "GET /x HTTP/1.1\r\n"}},
       "invalid args `method`: expected an HTTP method"},
      {{{"url", url}, {"data", "x"}}, "invalid args `data`: a GET or HEAD request has no body"},
      {{{"url", url}, {"maxRedirections", -1}}, "invalid args `maxRedirections`: expected a count"},
      {{{"url", url}, {"method", "POST"}, {"data", {{"base64", "AAEC/w="}}}},
       "invalid args `data`: not valid base64"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call("fetch", {{"clientConfig", c.config}}, scope).error, c.error) << c.config.dump();
  }
}

TEST_F(HttpPluginTest, CancelStopsARequestInFlightAndBeforeItIsSent) {
  std::mutex mutex;
  std::condition_variable released_signal;
  bool released = false;
  LoopbackHttpServer server([&](const RecordedRequest&, std::stop_token) {
    std::unique_lock lock(mutex);
    released_signal.wait(lock, [&] { return released; });
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  const auto scope = allowing(server.url("/slow"));
  auto made = call("fetch", {{"clientConfig", {{"url", server.url("/slow")}}}}, scope);
  ASSERT_TRUE(made.value);
  auto sending = start("fetch_send", {{"rid", *made.value}}, scope);
  // Canceled once the server holds the request, so the transfer is surely under way.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (server.connections() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(call("fetch_cancel", {{"rid", *made.value}}, scope).value);
  EXPECT_TRUE(wait_for(*sending, std::chrono::seconds(10)));
  EXPECT_EQ(sending->error, "request canceled");
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  released_signal.notify_all();

  auto unsent = call("fetch", {{"clientConfig", {{"url", server.url("/slow")}}}}, scope);
  ASSERT_TRUE(unsent.value);
  EXPECT_TRUE(call("fetch_cancel", {{"rid", *unsent.value}}, scope).value);
  EXPECT_EQ(call("fetch_send", {{"rid", *unsent.value}}, scope).error,
            "unknown request id " + std::to_string(unsent.value->get<int>()));
  EXPECT_EQ(server.connections(), 1);
}

TEST_F(HttpPluginTest, UnknownRequestIds) {
  for (const char* command : {"fetch_send", "fetch_read_body"}) {
    EXPECT_EQ(call(command, {{"rid", 999}}).error, "unknown request id 999") << command;
    EXPECT_EQ(call(command, {{"rid", "1"}}).error,
              std::string("invalid args `rid` for command `") + command +
                  "`: invalid type: string \"1\", expected a resource id");
  }
  EXPECT_TRUE(call("fetch_cancel", {{"rid", 999}}).value);
}

}  // namespace
}  // namespace fw
