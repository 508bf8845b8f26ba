// Which documents a window may show and which navigations it follows: the top-level document is
// always one of our pages, whatever kind of navigation tries to replace it.
#include "../src/navigation_policy.h"

#include <gtest/gtest.h>

namespace {

using fw::NavigationRequest;
using fw::NavigationVerdict;

constexpr std::string_view kOrigin = "vtl://localhost";

TEST(NavigationPolicy, OnlyOurPagesMayBeTheMainDocument) {
  const struct {
    std::string_view uri;
    bool allowed;
  } cases[] = {
      {"vtl://localhost/tray.html", true},
      {"vtl://localhost/app.html?media=image#x", true},
      {"about:blank", true},
      {"vtl://localhost", false},
      {"vtl://localhostevil/x.html", false},
      {"vtl://localhost.evil/x.html", false},
      {"vtl://localhost@127.0.0.1/x.html", false},
      {"vtlasset://localhost/home/u/page.html", false},
      {"http://127.0.0.1:8080/", false},
      {"https://localhost/", false},
      {"data:text/html,<p>x</p>", false},
      {"blob:vtl://localhost/5f1c", false},
      {"file:///etc/passwd", false},
      {"about:srcdoc", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fw::main_document_allowed(c.uri, kOrigin), c.allowed) << c.uri;
  }
}

TEST(NavigationPolicy, NavigationsAwayAreRefusedAndClickedWebAddressesGoToTheBrowser) {
  const auto outside = "http://127.0.0.1:9/page.html";
  const struct {
    const char* name;
    NavigationRequest request;
    NavigationVerdict verdict;
  } cases[] = {
      {"own page",
       {"vtl://localhost/app.html", false, false, false, false},
       NavigationVerdict::Follow},
      {"own page clicked",
       {"vtl://localhost/app.html", false, false, true, false},
       NavigationVerdict::Follow},
      // Scripts, meta refreshes and frames are all of the kind "other": a frame may load an
      // outside document its page's policy allows; a top-level one is refused at its response.
      {"script or frame", {outside, true, false, false, false}, NavigationVerdict::Follow},
      {"redirect away", {outside, true, true, false, false}, NavigationVerdict::Refuse},
      {"link without a click", {outside, false, false, false, false}, NavigationVerdict::Refuse},
      {"link clicked", {outside, false, false, true, false}, NavigationVerdict::OpenOutside},
      {"https link clicked",
       {"https://example.org/", false, false, true, false},
       NavigationVerdict::OpenOutside},
      {"clicked link to a file",
       {"file:///etc/passwd", false, false, true, false},
       NavigationVerdict::Refuse},
      {"clicked link to another scheme",
       {"vtlasset://localhost/x", false, false, true, false},
       NavigationVerdict::Refuse},
      {"new window clicked", {outside, false, false, true, true}, NavigationVerdict::OpenOutside},
      {"new window by script", {outside, true, false, false, true}, NavigationVerdict::Refuse},
      {"new window of our own",
       {"vtl://localhost/app.html", false, false, true, true},
       NavigationVerdict::Refuse},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fw::decide_navigation(c.request, kOrigin), c.verdict) << c.name;
  }
}

}  // namespace
