// The binary path's request: which command and arguments an address names, and which requests
// may run a call at all.
#include "../src/binary_call.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using nlohmann::json;

TEST(BinaryCall, ReadsTheCommandAndArgumentsOfTheAddress) {
  struct Case {
    const char* path;
    const char* command;  // nullptr: refused, with `args` holding the refusal
    json args;
  };
  const Case cases[] = {
      {"/__fw/call/plugin%3Afs%7Cwrite_file?%7B%22path%22%3A%22%2Ftmp%2Fa%20b%25.pdf%22%7D",
       "plugin:fs|write_file",
       {{"path", "/tmp/a b%.pdf"}}},
      {"/__fw/call/plugin:fs|read_file?{\"path\":\"/x\"}", "plugin:fs|read_file", {{"path", "/x"}}},
      {"/__fw/call/run_bin", "run_bin", json::object()},
      {"/__fw/call/run_bin?", "run_bin", json::object()},
      {"/__fw/call/run_bin?%7B%7D#ignored", "run_bin", json::object()},
      {"/__fw/call/%E6%97%A5?%7B%22p%22%3A%22%E6%97%A5%22%7D",
       "\xE6\x97\xA5",
       {{"p", "\xE6\x97\xA5"}}},
      {"/__fw/call/?%7B%7D", nullptr, "the call names no command"},
      {"/__fw/call/x?%5B1%5D", nullptr, "the arguments of command x are not a JSON object"},
      {"/__fw/call/x?%7Bnot%20json", nullptr, "the arguments of command x are not a JSON object"},
      {"/app.html", nullptr, "not a call address"},
  };
  for (const auto& c : cases) {
    const auto target = fw::read_binary_call(c.path);
    if (!c.command) {
      ASSERT_FALSE(target) << c.path;
      EXPECT_EQ(target.error(), c.args.get<std::string>()) << c.path;
      continue;
    }
    ASSERT_TRUE(target) << c.path << ": " << target.error();
    EXPECT_EQ(target->command, c.command) << c.path;
    EXPECT_EQ(target->args, c.args) << c.path;
  }
}

// Only our own documents may use the path, and only with the token of the window whose view
// sent the request: a frame of another origin has neither, and a page cannot borrow another
// window's rights with that window's label.
TEST(BinaryCall, AdmitsOnlyOurDocumentsWithTheirWindowsToken) {
  const std::string origin = "vtl://localhost";
  const std::string token = "0123456789abcdef0123456789abcdef";
  const std::string longer = token + "0";
  struct Case {
    const char* what;
    const char* method;
    const char* token;
    std::string window_token;
    const char* document;
    bool admitted;
  };
  const Case cases[] = {
      {"our page", "POST", token.c_str(), token, "vtl://localhost/app.html?x=1", true},
      {"no token", "POST", nullptr, token, "vtl://localhost/app.html", false},
      {"another window's token", "POST", "fedcba9876543210fedcba9876543210", token,
       "vtl://localhost/app.html", false},
      {"a part of the token", "POST", "0123456789abcdef", token, "vtl://localhost/app.html", false},
      {"the token and more", "POST", longer.c_str(), token, "vtl://localhost/app.html", false},
      {"a window without a token", "POST", "", "", "vtl://localhost/app.html", false},
      {"a document of another origin", "POST", token.c_str(), token, "https://example.test/",
       false},
      {"a blank document", "POST", token.c_str(), token, "about:blank", false},
      {"a look-alike origin", "POST", token.c_str(), token, "vtl://localhost.example.test/", false},
      {"a GET", "GET", token.c_str(), token, "vtl://localhost/app.html", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fw::admits_binary_call(c.method, c.token, c.window_token, c.document, origin),
              c.admitted)
        << c.what;
  }
}

}  // namespace
