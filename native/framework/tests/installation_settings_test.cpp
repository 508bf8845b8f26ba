#include "fw/installation_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fw/csp_template.h"
#include "fw/log.h"
#include "fw/testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class InstallationSettings : public ::testing::Test {
 protected:
  InstallationSettings() {
    fw::log::Logger::global().reset();
    fw::log::Logger::global().start({fw::log::make_callback_sink(
        [this](const fw::log::Record& r) { warnings.push_back(r.message); })});
  }
  ~InstallationSettings() override { fw::log::Logger::global().reset(); }
  fs::path write(const std::string& name, const std::string& text, fs::perms mode) {
    const auto path = folder / name;
    std::ofstream(path) << text;
    fs::permissions(path, mode, fs::perm_options::replace);
    return path;
  }
  fw::testing::ScratchFolder scratch{"settings"};
  fs::path folder = scratch.path();
  std::vector<std::string> warnings;
  static constexpr auto kPrivate = fs::perms::owner_read | fs::perms::owner_write;
  static constexpr auto kShared = kPrivate | fs::perms::group_read | fs::perms::others_read;
};

TEST_F(InstallationSettings, UserFileWinsKeyByKeyAndReplacesArraysWhole) {
  const auto resource = write("resource.json", R"({
    "endpoints": {"content_server": "https://cdn.example.com", "analytics": "https://a.example"},
    "allowed_users": ["alice", "bob"],
    "digests": {"tools": {"a": "1", "b": "2"}},
    "only_resource": 1
  })",
                              kShared);
  const auto user = write("user.json", R"({
    "endpoints": {"content_server": "http://127.0.0.1:8080"},
    "allowed_users": ["carol"],
    "digests": {"tools": {"b": "3"}},
    "only_user": true
  })",
                          kPrivate);
  const auto settings = fw::InstallationSettings::load(resource, user);
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->json(), json::parse(R"({
    "endpoints": {"content_server": "http://127.0.0.1:8080", "analytics": "https://a.example"},
    "allowed_users": ["carol"],
    "digests": {"tools": {"a": "1", "b": "3"}},
    "only_resource": 1,
    "only_user": true
  })"));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(InstallationSettings, UserValueOfAnotherTypeReplacesAnObject) {
  const auto resource = write("r.json", R"({"a": {"b": "x"}})", kShared);
  const auto user = write("u.json", R"({"a": "flat"})", kPrivate);
  const auto settings = fw::InstallationSettings::load(resource, user);
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->text("a"), "flat");
  EXPECT_EQ(settings->text("a.b"), std::nullopt);
}

TEST_F(InstallationSettings, MissingFilesCountAsEmpty) {
  const auto present = write("r.json", R"({"k": "v"})", kShared);
  const auto absent = folder / "absent.json";
  for (const auto& [resource, user, expected] :
       {std::tuple{absent, absent, json::object()}, std::tuple{present, absent, json{{"k", "v"}}},
        std::tuple{absent, present, json{{"k", "v"}}}}) {
    const auto settings = fw::InstallationSettings::load(resource, user);
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_EQ(settings->json(), expected);
  }
}

TEST_F(InstallationSettings, BrokenFilesAreErrorsNamingTheFileAndCause) {
  struct Case {
    const char* text;
    const char* cause;
  };
  const auto absent = folder / "absent.json";
  for (const auto& c : {Case{R"({"a": )", "parse error"}, Case{"", "parse error"},
                        Case{R"({"a": 1,})", "parse error"}, Case{"[1, 2]", "not a JSON object"},
                        Case{R"("text")", "not a JSON object"}}) {
    SCOPED_TRACE(c.text);
    const auto broken = write("broken.json", c.text, kPrivate);
    for (const auto& [resource, user] : {std::pair{broken, absent}, std::pair{absent, broken}}) {
      const auto settings = fw::InstallationSettings::load(resource, user);
      ASSERT_FALSE(settings);
      EXPECT_NE(settings.error().find(broken.string()), std::string::npos) << settings.error();
      EXPECT_NE(settings.error().find(c.cause), std::string::npos) << settings.error();
    }
  }
}

TEST_F(InstallationSettings, UnreadableFileIsAnError) {
  // A folder where a file is expected cannot be read, even by root.
  const auto dir = folder / "settings.json";
  fs::create_directory(dir);
  const auto settings = fw::InstallationSettings::load(folder / "absent.json", dir);
  ASSERT_FALSE(settings);
  EXPECT_NE(settings.error().find(dir.string()), std::string::npos) << settings.error();
}

TEST_F(InstallationSettings, UserFileReadableByOthersIsUsedWithOneWarning) {
  const auto user = write("user.json", R"({"keys": {"service": "secret-value"}})", kShared);
  const auto settings = fw::InstallationSettings::load(folder / "absent.json", user);
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(settings->text("keys.service"), "secret-value");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(user.string()), std::string::npos) << warnings[0];
  EXPECT_EQ(warnings[0].find("secret-value"), std::string::npos);
}

TEST_F(InstallationSettings, SharedResourceFileOrEmptyUserFileGivesNoWarning) {
  const auto resource = write("r.json", R"({"k": "v"})", kShared);
  const auto user = write("u.json", "{}", kShared);
  ASSERT_TRUE(fw::InstallationSettings::load(resource, user));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(InstallationSettings, TextReadsOnlyNonEmptyStringsAtTheDottedPath) {
  const fw::InstallationSettings settings(json::parse(R"({
    "endpoints": {"content_server": "https://cdn.example.com", "empty": "", "port": 443,
                  "list": ["https://x"], "nested": {"deep": "yes"}, "null": null},
    "top": "level"
  })"));
  struct Case {
    const char* path;
    std::optional<std::string> expected;
  };
  for (const auto& c : {
           Case{"endpoints.content_server", "https://cdn.example.com"},
           Case{"top", "level"},
           Case{"endpoints.nested.deep", "yes"},
           Case{"endpoints.empty", std::nullopt},
           Case{"endpoints.port", std::nullopt},
           Case{"endpoints.list", std::nullopt},
           Case{"endpoints.null", std::nullopt},
           Case{"endpoints", std::nullopt},
           Case{"endpoints.missing", std::nullopt},
           Case{"top.below", std::nullopt},
           Case{"", std::nullopt},
           Case{"endpoints.", std::nullopt},
       }) {
    EXPECT_EQ(settings.text(c.path), c.expected) << c.path;
  }
}

TEST(InstallationSettingsOrigin, OriginOfAddresses) {
  struct Case {
    const char* url;
    std::optional<std::string> origin;
  };
  const Case cases[] = {
      {"https://cdn.example.com/path/to/x.json?q=1#frag", "https://cdn.example.com"},
      {"https://cdn.example.com", "https://cdn.example.com"},
      {"https://cdn.example.com:443/", "https://cdn.example.com"},
      {"http://example.com:80/", "http://example.com"},
      {"wss://live.example.com:443/socket", "wss://live.example.com"},
      {"ws://127.0.0.1:80", "ws://127.0.0.1"},
      {"http://127.0.0.1:8080/fake", "http://127.0.0.1:8080"},
      {"https://example.com:80/", "https://example.com:80"},
      {"HTTPS://API.Example.COM/v1", "https://api.example.com"},
      {"https://user:pass@example.com/", "https://example.com"},
      {"http://[::1]:9000/x", "http://[::1]:9000"},
      {"https://[2001:DB8::1]/", "https://[2001:db8::1]"},
      {"cdn.example.com/path", std::nullopt},
      {"//cdn.example.com/path", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"ftp://example.com/", std::nullopt},
      {"https://", std::nullopt},
      {"https:///path", std::nullopt},
      {"https://example.com:0/", std::nullopt},
      {"https://example.com:99999/", std::nullopt},
      {"https://exa mple.com/", std::nullopt},
      {"https://a.com;script-src *", std::nullopt},
      {"https://a%3Bb.com/", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::origin_of(c.url), c.origin) << c.url;
  EXPECT_EQ(fw::origin_of(std::string_view("https://a.com\0.evil", 19)), std::nullopt);
}

}  // namespace

TEST(UnsetSettings, OneDebugRecordPerSettingWhereverItIsMissed) {
  std::vector<fw::log::Record> records;
  fw::log::Logger::global().reset();
  fw::log::Logger::global().start({fw::log::make_callback_sink(
      [&records](const fw::log::Record& record) { records.push_back(record); })});
  const fw::InstallationSettings none{nlohmann::json::object()};
  // The policy, the page rules and the updater all name the same service's setting.
  fw::note_unset_setting("endpoints.unset_once");
  const auto policy = fw::resolve_csp(
      nlohmann::json::parse(R"([{"name": "connect-src", "sources": ["{origin:endpoints.unset_once}",
                                 "{origin:endpoints.unset_twice}"]}])"),
      none);
  ASSERT_TRUE(policy) << policy.error();
  fw::note_unset_setting("endpoints.unset_twice");
  fw::log::Logger::global().reset();
  ASSERT_EQ(records.size(), 2u);
  for (const auto& record : records) EXPECT_EQ(record.level, fw::log::Level::Debug);
  EXPECT_EQ(records[0].message,
            "installation setting endpoints.unset_once is not set; what it names is off");
  EXPECT_EQ(records[1].message,
            "installation setting endpoints.unset_twice is not set; what it names is off");
}
