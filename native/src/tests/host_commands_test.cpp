// The commands that ask the desktop: the locale, the device model and revealing files.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "commands/device_model.h"
#include "commands/locale.h"
#include "commands/reveal.h"
#include "fw/log.h"
#include "fw/testing/scratch_folder.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// The lookup is passed in as a callback, so each row's map takes the place of the process
// environment. LC_ALL wins over LC_MESSAGES, which wins over LANG: with pt_BR, fr_FR and de_DE set
// in that order the answer is pt-BR. The encoding suffix is cut and the underscore becomes a
// hyphen. The C locale and an empty environment both fall back to en-US.
TEST(LocaleCommand, AnswersTheTagAndPrintsIt) {
  const struct {
    std::map<std::string, std::string> env;
    const char* tag;
  } cases[] = {
      {{{"LANG", "de_DE.UTF-8"}}, "de-DE"},
      {{{"LC_ALL", "pt_BR.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "de_DE"}}, "pt-BR"},
      {{{"LC_MESSAGES", "zh_CN.UTF-8"}, {"LANG", "de_DE"}}, "zh-CN"},
      {{{"LANG", "C"}}, "en-US"},
      {{}, "en-US"},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStdout();
    // Like getenv, the callback answers null for an unset variable. The pointer it returns
    // otherwise leads into the row's own map, which outlives the call.
    const std::string tag = announce_locale([&](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    });
    // Ends the capture before the expectations run, so that their failure messages still reach the
    // terminal.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(tag, c.tag);
    EXPECT_EQ(printed, std::string("Locale: ") + c.tag + "\n");
  }
}

// Only the ends are trimmed, so the tab inside "Model\tA\n" stays. A byte that is no UTF-8, such
// as 0xff, becomes the three bytes of the replacement character. A record with nothing left after
// trimming is no model, not an empty one.
TEST(DeviceModel, IsTheRecordWithoutSurroundingWhiteSpace) {
  const struct {
    std::string raw;
    std::optional<std::string> model;
  } cases[] = {
      {"MacBookPro18,3\n", "MacBookPro18,3"},
      {"  ThinkPad X1 Carbon Gen 9 \n", "ThinkPad X1 Carbon Gen 9"},
      {"To Be Filled By O.E.M.\n", "To Be Filled By O.E.M."},
      {"Model\tA\n", "Model\tA"},
      // Unicode white space counts too: no-break space, next line, ideographic space.
      {"\xc2\xa0Virtual Machine\xc2\x85\xe3\x80\x80", "Virtual Machine"},
      {"Bad\xffName\n", "Bad\xef\xbf\xbdName"},
      {"\n", std::nullopt},
      {" \t\r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_device_model(c.raw), c.model) << c.raw;
}

class DeviceModelRead : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::log::Logger::global().reset();
    fw::log::Logger::global().start({fw::log::make_callback_sink(
        [this](const fw::log::Record& record) { lines_.push_back(record.message); })});
  }
  // The sink's callback holds this fixture's address, so the logger must let go of it before the
  // fixture is destroyed.
  void TearDown() override { fw::log::Logger::global().reset(); }

  fw::testing::ScratchFolder scratch_;
  std::vector<std::string> lines_;
};

TEST_F(DeviceModelRead, LogsWhatItReadAsItWasRead) {
  const fs::path record = scratch_ / "product_name";
  std::ofstream(record) << "OptiPlex 7090 \n";
  EXPECT_EQ(read_device_model(record), "OptiPlex 7090");
  // The log line keeps the blank and the line end that the returned model has lost, so it is made
  // from the raw text, before trimming.
  EXPECT_EQ(lines_, (std::vector<std::string>{"Getting mac device model",
                                              "Got mac device model: OptiPlex 7090 \n"}));
}

TEST_F(DeviceModelRead, AMissingRecordIsNoModel) {
  EXPECT_EQ(read_device_model(scratch_ / "absent"), std::nullopt);
  // An absent record ends after the first line: no model is logged and no failure either.
  EXPECT_EQ(lines_, std::vector<std::string>{"Getting mac device model"});
}

TEST(RevealUris, AreFileAddressesOfExistingAbsolutePaths) {
  fw::testing::ScratchFolder scratch;
  // One name with many characters that need escaping. The é is two bytes in UTF-8 and so becomes
  // %C3%A9, while the backslash becomes %5C.
  const fs::path odd = scratch / "a \"b\" #1 50% é?\\.png";
  const fs::path plain = scratch / "plain.txt";
  std::ofstream(odd) << "";
  std::ofstream(plain) << "";
  // A link whose target is gone still counts as existing, so the check must look at the link
  // itself and not follow it.
  const fs::path dangling = scratch / "dangling";
  fs::create_symlink(scratch / "gone", dangling);

  auto uris = reveal_uris({odd.string(), plain.string(), dangling.string()});
  ASSERT_TRUE(uris) << uris.error();
  const std::string base = "file://" + scratch.path().string();
  EXPECT_EQ(*uris, (std::vector<std::string>{
                       base + "/a%20%22b%22%20%231%2050%25%20%C3%A9%3F%5C.png",
                       base + "/plain.txt",
                       base + "/dangling",
                   }));

  // One missing path fails the whole request, even after a good one, and the error names just the
  // missing path.
  EXPECT_EQ(reveal_uris({plain.string(), (scratch / "missing.png").string()}),
            fw::Result<std::vector<std::string>>(
                fw::fail("No such file: " + (scratch / "missing.png").string())));
  EXPECT_FALSE(reveal_uris({"relative/file.png"}));
}

TEST(RevealFiles, KeepsTheTwoFailureTexts) {
  fw::testing::ScratchFolder scratch;
  const fs::path file = scratch / "out.png";
  std::ofstream(file) << "";
  // Nothing to show: nothing is asked, so even an unreachable bus is no failure.
  EXPECT_TRUE(reveal_files({}, "unix:path=/nonexistent/bus"));

  const auto unreachable = reveal_files({file.string()}, "unix:path=/nonexistent/bus");
  ASSERT_FALSE(unreachable);
  EXPECT_TRUE(unreachable.error().starts_with("Error executing osascript: "))
      << unreachable.error();

  // The bus is unreachable here too, yet the missing file is what gets reported: paths are checked
  // before the bus is contacted, and each failure has its own opening text.
  const auto missing =
      reveal_files({(scratch / "gone.png").string()}, "unix:path=/nonexistent/bus");
  EXPECT_EQ(missing, fw::Status(fw::fail("Failed to highlight files in Finder: No such file: " +
                                         (scratch / "gone.png").string())));
}

}  // namespace
}  // namespace vantorel
