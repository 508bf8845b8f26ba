/*
 * Runs fetch_image_data_url and png_data_url against a local HTTP server and checks the data URL
 * or the fixed error text that comes back. Each fetch test gives its server a handler that chooses
 * the answer from request.target, so the path in an address selects the scenario. The encoder is
 * first checked against literal base64; the fetch tests then use it to build the results they
 * expect. Where it matters what was really sent, the recorded requests are read after the fetches.
 */
#include "commands/fetch_image.h"

#include <gtest/gtest.h>

#include "fw/testing/loopback_http_server.h"

namespace vantorel {
namespace {

using namespace std::chrono_literals;
using fw::testing::http_answer;
using fw::testing::LoopbackHttpServer;
using fw::testing::RecordedRequest;

constexpr std::string_view kPrefix = "data:image/png;base64,";

TEST(PngDataUrl, PaddedStandardBase64WithoutLineBreaks) {
  struct Case {
    std::string bytes;
    std::string encoded;
  };
  // One and two leftover bytes give two and one '='; a multiple of three gives none. The bytes fb
  // ff 00 split into the six-bit values 62, 63, 60 and 0, which is "+/8A", so both characters that
  // the URL-safe alphabet replaces are covered.
  const std::vector<Case> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xfb\xff\x00", 3), "+/8A"},
      {std::string(1000, 'x'), std::string(1336, '?')},  // length only: no line breaks
  };
  for (const auto& c : cases) {
    const auto url = png_data_url(c.bytes);
    // Has to stop the test on failure, because substr throws when the text is shorter than the
    // prefix.
    ASSERT_TRUE(url.starts_with(kPrefix)) << url;
    const auto encoded = url.substr(kPrefix.size());
    // '?' is not a base64 character, so it marks a row where only the length counts: 1000 bytes
    // make 334 groups of four characters, 1336 in all.
    if (c.encoded.find('?') == std::string::npos) {
      EXPECT_EQ(encoded, c.encoded);
    } else {
      EXPECT_EQ(encoded.size(), c.encoded.size());
      EXPECT_EQ(encoded.find('\n'), std::string::npos);
    }
  }
}

// Whatever the status and whatever the bytes, the body comes back under the PNG prefix.
TEST(FetchImage, EncodesEveryAnswerBody) {
  // The length is given because the fifth byte is zero and would otherwise end the string after
  // four bytes.
  const std::string jpeg("\xff\xd8\xff\xe0\x00\x10JFIF", 10);
  struct Case {
    const char* path;
    int status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"/thumb.jpg", 200, jpeg},
      {"/missing", 404, "<html>not here</html>"},
      {"/broken", 500, "oops"},
      {"/empty", 200, ""},
  };
  // The handler reads cases by reference, so cases is declared before the server and outlives it.
  LoopbackHttpServer server([&](const RecordedRequest& request, std::stop_token) {
    for (const auto& c : cases) {
      if (request.target == c.path) return http_answer(c.status, c.body);
    }
    return http_answer(400, "");
  });
  for (const auto& c : cases) {
    auto url = fetch_image_data_url(server.origin() + c.path);
    ASSERT_TRUE(url) << c.path << ": " << url.error();
    EXPECT_EQ(*url, png_data_url(c.body)) << c.path;
  }
  // An empty body is a success that yields the bare prefix. This is a second request for /empty,
  // so the server has recorded more requests than there are cases.
  EXPECT_EQ(*fetch_image_data_url(server.origin() + "/empty"), kPrefix);

  // One plain GET each, with no headers of the command's own: only what libcurl always sends.
  const auto requests = server.requests();
  ASSERT_GE(requests.size(), cases.size());
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.body, "");
    std::vector<std::string> names;
    for (const auto& header : request.headers) names.push_back(header.first);
    // Compares the whole list, order included, so one additional header fails the test.
    EXPECT_EQ(names, (std::vector<std::string>{"host", "accept"})) << request.target;
  }
}

TEST(FetchImage, FollowsRedirectsBetweenHttpAddresses) {
  LoopbackHttpServer server([](const RecordedRequest& request, std::stop_token) {
    // The redirect has an empty body, so a client that did not follow it would return only the
    // prefix.
    if (request.target == "/moved") return http_answer(302, "", "Location: /real.png\r\n");
    return http_answer(200, "PNGDATA");
  });
  EXPECT_EQ(*fetch_image_data_url(server.origin() + "/moved"), png_data_url("PNGDATA"));
}

// Addresses come from pages the user did not write: nothing but http and https is spoken, so a
// local file can never come back as an image.
TEST(FetchImage, RefusesEveryOtherScheme) {
  LoopbackHttpServer server([](const RecordedRequest& request, std::stop_token) {
    if (request.target == "/to-file") {
      return http_answer(302, "", "Location: file:///etc/passwd\r\n");
    }
    // Points back at this server's own port, so an FTP client would show up in its connection
    // count.
    if (request.target == "/to-ftp") {
      return http_answer(301, "",
                         "Location: ftp://" + request.header("host").value_or("") + "/x\r\n");
    }
    return http_answer(302, "", "Location: /loop\r\n");
  });
  const std::vector<std::string> addresses = {
      "file:///etc/passwd",
      "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x",
      "dict://127.0.0.1:" + std::to_string(server.port()) + "/x",
      server.origin() + "/to-file",
      server.origin() + "/to-ftp",
      server.origin() + "/loop",  // endless redirects
      "not an address",
      "",
  };
  net::Limits limits;
  limits.total = 2s;
  for (const auto& address : addresses) {
    auto url = fetch_image_data_url(address, limits);
    ASSERT_FALSE(url) << address;
    EXPECT_EQ(url.error(), "Failed to fetch the image") << address;
  }
  // Every connection that reached the server was an HTTP request: no other client was started.
  EXPECT_EQ(server.connections(), server.requests().size());
  // Catches an ftp or dict address being fetched over HTTP instead of refused.
  for (const auto& request : server.requests()) EXPECT_NE(request.target, "/x");
}

// The fixed texts: no answer at all, or an answer whose body could not be read to its end.
TEST(FetchImage, FailureTexts) {
  struct Case {
    const char* name;
    const char* path;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"silent server", "/silent", "Failed to fetch the image"},
      {"closed after headers", "/cut", "Failed to read image bytes"},
      {"short body", "/short", "Failed to read image bytes"},
      {"stalls mid-body", "/stall", "Failed to read image bytes"},
      {"declared over the size cap", "/huge", "Failed to read image bytes"},
      {"grows over the size cap", "/huge-unsized", "Failed to read image bytes"},
  };
  // The return type is written out because the branches return different types, which a lambda
  // cannot deduce.
  LoopbackHttpServer server(
      [](const RecordedRequest& request, std::stop_token stop) -> fw::testing::Reply {
        const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100\r\n\r\n";
        if (request.target == "/silent") {
          // Lasts longer than the 1500ms the client is given, so the fetch ends before any answer
          // arrives.
          fw::testing::hold(stop, 10s);
          return std::string();
        }
        if (request.target == "/cut") return head;
        if (request.target == "/short") return head + std::string(10, 'x');
        if (request.target == "/stall") return fw::testing::Reply(head + std::string(10, 'x'), 10s);
        // Without a Content-Length, only counting the received bytes can show that 64 exceeds the
        // cap of 32.
        if (request.target == "/huge-unsized") {
          return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(64, 'x');
        }
        return http_answer(200, std::string(64, 'x'));
      });
  net::Limits limits;
  limits.total = 1500ms;
  limits.max_body = 32;
  for (const auto& c : cases) {
    auto url = fetch_image_data_url(server.origin() + c.path, limits);
    ASSERT_FALSE(url) << c.name;
    EXPECT_EQ(url.error(), c.error) << c.name;
  }
  auto refused = fetch_image_data_url(
      "http://127.0.0.1:" + std::to_string(fw::testing::closed_port()) + "/x.png", limits);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Failed to fetch the image");
}

}  // namespace
}  // namespace vantorel
