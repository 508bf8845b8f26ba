/*
 * Resolves content-security policy templates against installation settings and checks both the
 * policy and the log records it causes. A source is either copied as it stands or written as
 * {origin:setting}, which is replaced by the origin of the address held by that setting. A setting
 * without a usable address costs its source and leaves a record, while a template of the wrong
 * shape fails as a whole. The tests share a fixture that captures the global logger's records.
 */
#include "fw/csp_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fw/log.h"

namespace {

using nlohmann::json;

// Routes the global logger into two lists for the length of one test. The logger outlives the
// fixture and its sink holds `this`, so the destructor resets the logger before the lists are
// destroyed.
class CspTemplate : public ::testing::Test {
 protected:
  CspTemplate() {
    fw::log::Logger::global().reset();
    fw::log::Logger::global().start({fw::log::make_callback_sink([this](const fw::log::Record& r) {
      warnings.push_back(r.message);
      levels.push_back(r.level);
    })});
  }
  ~CspTemplate() override { fw::log::Logger::global().reset(); }

  // Holds the messages of all captured records, debug ones included. `levels` is filled in step
  // with it, so the same index in both lists means the same record.
  std::vector<std::string> warnings;
  std::vector<fw::log::Level> levels;
  // The usable addresses carry a path, and one a port, to show what an origin keeps. The broken
  // one holds the word SECRET so that a test can look for it in the log.
  const fw::InstallationSettings settings{json::parse(R"({
    "endpoints": {
      "content_server": "https://cdn.example.com/tools/",
      "analytics": "http://127.0.0.1:8081/collect",
      "broken": "not a url?key=SECRET",
      "empty": ""
    }
  })")};
};

std::vector<std::string> sources_of(const fw::Csp& policy, std::string_view name) {
  for (const auto& directive : policy) {
    if (directive.name == name) return directive.sources;
  }
  // A marker that no policy contains, so that a missing directive cannot be mistaken for one that
  // is present with no sources.
  return {"<no such directive>"};
}

TEST_F(CspTemplate, DirectivesAndSourcesKeepTheirOrder) {
  const auto policy = fw::resolve_csp(json::parse(R"([
    {"name": "default-src", "sources": ["'self'", "blob:", "data:", "vtl://localhost"]},
    {"name": "connect-src", "sources": ["vtlipc://localhost", "{origin:endpoints.analytics}",
                                        "{origin:endpoints.content_server}", "vtl://localhost"]},
    {"name": "script-src", "sources": ["'self'", "'unsafe-inline'"]}
  ])"),
                                      settings);
  ASSERT_TRUE(policy) << policy.error();
  ASSERT_EQ(policy->size(), 3u);
  EXPECT_EQ((*policy)[0].name, "default-src");
  EXPECT_EQ((*policy)[1].name, "connect-src");
  EXPECT_EQ((*policy)[2].name, "script-src");
  EXPECT_EQ((*policy)[0].sources,
            (std::vector<std::string>{"'self'", "blob:", "data:", "vtl://localhost"}));
  EXPECT_EQ((*policy)[1].sources,
            (std::vector<std::string>{"vtlipc://localhost", "http://127.0.0.1:8081",
                                      "https://cdn.example.com", "vtl://localhost"}));
  EXPECT_TRUE(warnings.empty());
}

// An unset setting only means the installation goes without that service: a debug record. A
// setting that holds no usable address is a fault of the installation: a warning.
TEST_F(CspTemplate, UnusableSettingsAreLeftOutWithOneRecordNamingOnlyTheSetting) {
  using fw::log::Level;
  struct Case {
    const char* setting;
    const char* why;
    Level level;
  };
  for (const auto& c : {Case{"endpoints.missing", "not set", Level::Debug},
                        Case{"endpoints.empty", "not set", Level::Debug},
                        Case{"endpoints", "not set", Level::Debug},
                        Case{"endpoints.broken", "not an http(s) or ws(s) address", Level::Warn}}) {
    SCOPED_TRACE(c.setting);
    // The lists gather records for the whole test, so they are emptied before each case to let the
    // count below cover one resolution.
    warnings.clear();
    levels.clear();
    const json directives =
        json::array({{{"name", "frame-src"},
                      {"sources", {std::string("{origin:") + c.setting + "}", "'self'"}}}});
    const auto policy = fw::resolve_csp(directives, settings);
    ASSERT_TRUE(policy) << policy.error();
    EXPECT_EQ(sources_of(*policy, "frame-src"), (std::vector<std::string>{"'self'"}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(c.setting), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(c.why), std::string::npos) << warnings[0];
    // The record may name the setting but must not quote its value, which can hold a key.
    EXPECT_EQ(warnings[0].find("SECRET"), std::string::npos) << warnings[0];
    EXPECT_EQ(levels[0], c.level);
  }
}

// The same unset setting is used by two directives in one template and must leave one record, not
// two.
TEST_F(CspTemplate, OneWarningPerSettingHoweverOftenItIsUsed) {
  const auto policy = fw::resolve_csp(json::parse(R"([
    {"name": "font-src", "sources": ["{origin:fonts.files}"]},
    {"name": "style-src", "sources": ["'unsafe-inline'", "{origin:fonts.files}"]}
  ])"),
                                      settings);
  ASSERT_TRUE(policy) << policy.error();
  // The directive stays even when it has nothing left: it then allows nothing, rather than
  // falling back to default-src.
  EXPECT_EQ(sources_of(*policy, "font-src"), std::vector<std::string>{});
  EXPECT_EQ(sources_of(*policy, "style-src"), std::vector<std::string>{"'unsafe-inline'"});
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(CspTemplate, MalformedTemplatesAreErrors) {
  // The shape is checked strictly because names and sources end up in one header line. A semicolon
  // inside a name or source would start another directive there, and a space would split one
  // source into two. An unclosed placeholder, one without a setting name and one of an unknown
  // kind are errors too, and are not passed on as literal sources.
  const char* const templates[] = {
      R"({"name": "default-src", "sources": []})",
      R"(["default-src 'self'"])",
      R"([{"sources": ["'self'"]}])",
      R"([{"name": "", "sources": ["'self'"]}])",
      R"([{"name": "default-src; script-src", "sources": ["'self'"]}])",
      R"([{"name": 5, "sources": ["'self'"]}])",
      R"([{"name": "default-src"}])",
      R"([{"name": "default-src", "sources": "'self'"}])",
      R"([{"name": "default-src", "sources": [5]}])",
      R"([{"name": "default-src", "sources": [""]}])",
      R"([{"name": "default-src", "sources": ["'self' blob:"]}])",
      R"([{"name": "default-src", "sources": ["'self';"]}])",
      R"([{"name": "default-src", "sources": ["{origin:}"]}])",
      R"([{"name": "default-src", "sources": ["{origin:endpoints.analytics"]}])",
      R"([{"name": "default-src", "sources": ["{setting:endpoints.analytics}"]}])",
  };
  for (const char* text : templates) {
    const auto policy = fw::resolve_csp(json::parse(text), settings);
    ASSERT_FALSE(policy) << text;
    // Every refusal must say that the policy is at fault, whatever detail it adds.
    EXPECT_NE(policy.error().find("content-security policy"), std::string::npos) << text;
  }
}

// No directives is a valid template; it must not be confused with the malformed ones above.
TEST_F(CspTemplate, EmptyTemplateGivesAnEmptyPolicy) {
  const auto policy = fw::resolve_csp(json::array(), settings);
  ASSERT_TRUE(policy) << policy.error();
  EXPECT_TRUE(policy->empty());
}

}  // namespace
