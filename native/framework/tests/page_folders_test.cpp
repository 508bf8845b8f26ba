// Files of the resource folder served under the page origin: only inside the named folders,
// and a missing file is a 404, never the pages' fallback document.
#include "fw/page_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fw/log.h"
#include "fw/testing/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Builds a resource folder with one served folder, `libraries`, and a `private` one beside it
// whose content must not appear in a response.
class PageFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(resource_ / "libraries/.hidden");
    fs::create_directories(resource_ / "private");
    write("libraries/tool one.tar.gz", "ARCHIVE");
    write("libraries/.hidden/x", "hidden");
    write("private/key", "SECRET");
    write("installation.json", "{}");
    // A link's relative target is resolved from the link's own folder, so this one leads out of
    // `libraries` to the existing `private/key`.
    fs::create_symlink("../private/key", resource_ / "libraries/escape");
    // Only the first entry names a folder to serve; the others are a parent step, a nested path
    // and an empty name.
    folders_ = fw::PageFolders({"libraries", "..", "a/b", ""}, resource_);
    fw::log::Logger::global().reset();
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(resource_ / name, std::ios::binary) << text;
  }

  // Must stay declared before `resource_`, whose initialiser reads its path.
  fw::testing::ScratchFolder scratch_{"page folders"};
  fs::path resource_ = scratch_.path();
  fw::PageFolders folders_;
};

TEST_F(PageFoldersTest, ServesTheFilesOfItsFoldersOnly) {
  struct Case {
    const char* request;
    int status;
    const char* body;
  };
  // A file that is not there gives 404; a way out of the folder, plain, percent-encoded or by
  // link, gives 403, as does a hidden folder.
  for (const auto& c : {
           Case{"/libraries/tool%20one.tar.gz", 200, "ARCHIVE"},
           Case{"/libraries/tool%20one.tar.gz?v=2#x", 200, "ARCHIVE"},
           Case{"/libraries/missing.tar.gz", 404, nullptr},
           Case{"/libraries/", 404, nullptr},
           Case{"/libraries/../private/key", 403, nullptr},
           Case{"/libraries/%2e%2e/private/key", 403, nullptr},
           Case{"/libraries/escape", 403, nullptr},
           Case{"/libraries/.hidden/x", 403, nullptr},
       }) {
    // Refused requests are still held, so they are answered here and not passed on to the pages.
    ASSERT_TRUE(folders_.holds(c.request)) << c.request;
    const auto response = folders_.serve(c.request, std::nullopt);
    ASSERT_TRUE(response) << c.request;
    EXPECT_EQ(response->status, c.status) << c.request;
    if (c.body != nullptr) {
      EXPECT_EQ(response->body, c.body) << c.request;
    }
    EXPECT_EQ(response->body.find("SECRET"), std::string::npos) << c.request;
  }
}

TEST_F(PageFoldersTest, OtherAddressesAreLeftToThePages) {
  for (const char* request :
       {"/installation.json", "/libraries", "/librariesx/a", "/private/key", "/tray.html", "/"}) {
    EXPECT_FALSE(folders_.holds(request)) << request;
    // No response at all, as opposed to a 404, leaves the address to the pages.
    EXPECT_FALSE(folders_.serve(request, std::nullopt)) << request;
  }
}

TEST_F(PageFoldersTest, ByteRangesAreServed) {
  // Both ends of a byte range count from 0 and are included: bytes 1 to 3 of "ARCHIVE" are "RCH".
  const auto response = folders_.serve("/libraries/tool%20one.tar.gz", "bytes=1-3");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 206);
  EXPECT_EQ(response->body, "RCH");
}

}  // namespace
