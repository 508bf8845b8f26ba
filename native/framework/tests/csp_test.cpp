// The policy header of a served page.
#include "fw/csp.h"

#include <gtest/gtest.h>

namespace {

// Hashes go to script-src alone, behind the sources already there, and 'self' is put in front of
// them if the list lacks it. Without hashes the policy is rendered unchanged. Once script-src
// exists, browsers stop falling back to default-src for scripts, so a created list holding hashes
// alone would block the page's own script files.
TEST(CspRenderTest, AddsScriptHashesAfterTheConfiguredSources) {
  // The hashes carry their own single quotes, since they are appended to the list as given.
  const std::vector<std::string_view> two{"'sha256-A'", "'sha256-B'"};
  struct Case {
    const char* name;
    fw::Csp policy;
    std::vector<std::string_view> hashes;
    std::string expected;
  };
  const Case cases[] = {
      {"self already present keeps its place",
       {{"default-src", {"'self'", "data:"}}, {"script-src", {"'unsafe-inline'", "'self'"}}},
       two,
       "default-src 'self' data:; script-src 'unsafe-inline' 'self' 'sha256-A' 'sha256-B'"},
      {"self added before the hashes when missing",
       {{"script-src", {"'unsafe-inline'"}}, {"img-src", {"blob:"}}},
       two,
       "script-src 'unsafe-inline' 'self' 'sha256-A' 'sha256-B'; img-src blob:"},
      {"script-src created at the end when absent",
       {{"default-src", {"'self'"}}, {"style-src", {"'unsafe-inline'"}}},
       two,
       "default-src 'self'; style-src 'unsafe-inline'; script-src 'self' 'sha256-A' 'sha256-B'"},
      {"empty policy", {}, {"'sha256-A'"}, "script-src 'self' 'sha256-A'"},
      {"no hashes: sent as configured",
       {{"style-src", {"'unsafe-inline'"}}, {"script-src", {"'unsafe-inline'"}}},
       {},
       "style-src 'unsafe-inline'; script-src 'unsafe-inline'"},
      {"no hashes and no script-src: none created",
       {{"default-src", {"'self'"}}},
       {},
       "default-src 'self'"},
      {"a directive without sources is its name alone",
       {{"upgrade-insecure-requests", {}}, {"script-src", {"'self'"}}},
       {"'sha256-A'"},
       "upgrade-insecure-requests; script-src 'self' 'sha256-A'"},
      {"only script-src receives hashes",
       {{"style-src", {"'self'"}}, {"script-src", {"'self'"}}, {"worker-src", {"'self'"}}},
       two,
       "style-src 'self'; script-src 'self' 'sha256-A' 'sha256-B'; worker-src 'self'"},
  };
  for (const Case& c : cases) {
    // Comparing the whole header also fixes the order of directives, the "; " between them and the
    // absence of a trailing separator.
    EXPECT_EQ(fw::render_page_policy(c.policy, c.hashes), c.expected) << c.name;
  }
}

}  // namespace
