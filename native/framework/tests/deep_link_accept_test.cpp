/*
 * Follows an address from the process's command line to the links an application accepts. The raw
 * command line is split into arguments, options are taken out before the rest is handed on, and
 * the files GIO makes from the addresses are turned back into text. Deep links are then filtered
 * by the configured schemes, and the last accepted delivery is kept as the current one. The tests
 * cover these steps one by one, along with the application flags they rely on.
 */
#include <gtest/gtest.h>

#include "fw/gobject.h"
#include "fw/log.h"
#include "fw/plugins/deep_link_plugin.h"
#include "fw/single_instance.h"

namespace fw {
namespace {

using Texts = std::vector<std::string>;

TEST(DeepLinkScheme, IsTheTextBeforeTheFirstColonWhenItIsAScheme) {
  const struct {
    std::string_view uri;
    std::optional<std::string> scheme;
  } cases[] = {
      {"myapp://menu?action=image-resize&file=%2Ftmp%2Fa%20b", "myapp"},
      {"MyApp://menu", "myapp"},
      {"myapp:menu", "myapp"},
      {"my-app+x.y:z", "my-app+x.y"},
      {"file:///home/u/myapp:x", "file"},
      {"/home/u/myapp:x", std::nullopt},
      {"1app://x", std::nullopt},
      {"://x", std::nullopt},
      {"my app://x", std::nullopt},
      {"myapp", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(uri_scheme(c.uri), c.scheme) << c.uri;
}

// Absent settings, null or an empty object, mean no schemes and are not an error. Accepted schemes
// are lowered, "MyApp" to "myapp", which matches what uri_scheme returns. A scheme is written
// without its colon, so "myapp:" is refused.
TEST(DeepLinkSettings, NameTheSchemesOrSayWhatIsWrong) {
  using nlohmann::json;
  const struct {
    json settings;
    Result<Texts> want;
  } cases[] = {
      {json(), Texts{}},
      {json::object(), Texts{}},
      {{{"desktop", {{"schemes", {"myapp"}}}}}, Texts{"myapp"}},
      {{{"desktop", {{"schemes", {"MyApp", "other"}}}}}, Texts{"myapp", "other"}},
      {json::array(), fail("invalid deep-link settings: not an object")},
      {{{"desktop", "myapp"}}, fail("invalid deep-link settings: `desktop` is not an object")},
      {{{"desktop", {{"schemes", "myapp"}}}},
       fail("invalid deep-link settings: `desktop.schemes` is not an array")},
      {{{"desktop", {{"schemes", {1}}}}},
       fail("invalid deep-link settings: `desktop.schemes` holds a value that is not a text")},
      {{{"desktop", {{"schemes", {"my app"}}}}},
       fail("invalid deep-link settings: `my app` is no URI scheme")},
      {{{"desktop", {{"schemes", {"myapp:"}}}}},
       fail("invalid deep-link settings: `myapp:` is no URI scheme")},
      {{{"desktop", {{"schemes", {""}}}}}, fail("invalid deep-link settings: `` is no URI scheme")},
  };
  // Compares whole results, so a refused case must also give the exact error text.
  for (const auto& c : cases) EXPECT_EQ(deep_link_schemes(c.settings), c.want) << c.settings.dump();
}

// `deliver` returns the links it accepted, and replaces the current ones when there is at least
// one. Schemes are compared without regard to case, but an accepted link keeps its spelling, as
// "MYAPP:one" shows.
TEST(DeepLinks, OnlyDeliveriesWithALinkOfTheSchemeReplaceTheCurrentOnes) {
  std::vector<std::string> warnings;
  log::Logger::global().reset();
  log::Logger::global().start({log::make_callback_sink([&](const log::Record& record) {
    if (record.level == log::Level::Warn) warnings.push_back(record.message);
  })});

  DeepLinks links({"myapp"});
  // Before the first accepted delivery there is no value at all, which differs from an empty list.
  EXPECT_EQ(links.current(), std::nullopt);

  EXPECT_EQ(links.deliver({"myapp://menu?file=%2Fsecret%2Fplan.txt"}),
            Texts{"myapp://menu?file=%2Fsecret%2Fplan.txt"});
  EXPECT_EQ(links.current(), Texts{"myapp://menu?file=%2Fsecret%2Fplan.txt"});

  // Another scheme, a file and a look-alike are dropped; the current links stay.
  EXPECT_EQ(links.deliver({"other://menu", "file:///tmp/myapp://x", "myapps://x"}), Texts{});
  EXPECT_EQ(links.current(), Texts{"myapp://menu?file=%2Fsecret%2Fplan.txt"});

  // A mixed delivery keeps its links of the scheme, in order.
  EXPECT_EQ(links.deliver({"MYAPP:one", "https://example.com", "myapp://two"}),
            (Texts{"MYAPP:one", "myapp://two"}));
  EXPECT_EQ(links.current(), (Texts{"MYAPP:one", "myapp://two"}));

  // One warning per delivery that dropped something, not per address: the second delivery drops
  // three and the third drops one, which makes two.
  ASSERT_EQ(warnings.size(), 2u);
  for (const auto& warning : warnings) {
    // The warnings must not quote the dropped addresses, since these can hold private paths.
    EXPECT_EQ(warning.find("example.com"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("/tmp"), std::string::npos) << warning;
  }
  log::Logger::global().reset();
}

TEST(DeepLinks, NoSchemesAcceptNothing) {
  DeepLinks links({});
  EXPECT_EQ(links.deliver({"myapp://x"}), Texts{});
  EXPECT_EQ(links.current(), std::nullopt);
}

// A NUL ends an argument, so two in a row give an empty one, while the last NUL does not start
// another. A record without a closing NUL still yields its text, and an empty record yields no
// arguments.
TEST(LaunchArguments, TheCommandLineRecordSplitsAtEveryNul) {
  using namespace std::string_literals;
  // The s suffix keeps the NULs inside the string; a conversion from a plain literal would stop
  // after "prog".
  EXPECT_EQ(split_command_line("prog\0myapp://a b\0\0x\0"s),
            (Texts{"prog", "myapp://a b", "", "x"}));
  EXPECT_EQ(split_command_line("prog"s), Texts{"prog"});
  EXPECT_EQ(split_command_line(""s), Texts{});
  EXPECT_FALSE(own_command_line().empty());
}

TEST(LaunchArguments, AddressesPassAndOptionsAreLeftOut) {
  const struct {
    Texts command_line;
    Texts argv;
    std::size_t dropped;
  } cases[] = {
      {{"prog"}, {"prog"}, 0},
      {{"prog", "myapp://menu?a=1&b=%20"}, {"prog", "--", "myapp://menu?a=1&b=%20"}, 0},
      {{"prog", "--automation", "myapp://x"}, {"prog", "--", "myapp://x"}, 1},
      {{"prog", "-x", "--help"}, {"prog"}, 2},
      // After "--" nothing is an option, even a text that looks like one.
      {{"prog", "--", "-odd", "myapp://y"}, {"prog", "--", "-odd", "myapp://y"}, 0},
      {{}, {"program"}, 0},
  };
  for (const auto& c : cases) {
    const auto launch = launch_arguments(c.command_line);
    EXPECT_EQ(launch.argv, c.argv);
    EXPECT_EQ(launch.dropped_options, c.dropped);
  }
}

// A non-unique GApplication does not hand its launch over to an instance that is already running,
// so automated ones can run side by side. Both kinds need HANDLES_OPEN, without which GApplication
// does not accept files or addresses to open.
TEST(LaunchArguments, AutomatedInstancesShareTheBusOthersAreUnique) {
  EXPECT_TRUE(application_flags(true) & G_APPLICATION_NON_UNIQUE);
  EXPECT_FALSE(application_flags(false) & G_APPLICATION_NON_UNIQUE);
  EXPECT_TRUE(application_flags(false) & G_APPLICATION_HANDLES_OPEN);
  EXPECT_TRUE(application_flags(true) & G_APPLICATION_HANDLES_OPEN);
}

// Addresses pass through GFile on their way to the application. Query, fragment and percent
// escapes must survive that, or a link would arrive altered.
TEST(LaunchArguments, AddressesOfUnknownSchemesComeBackUnchanged) {
  const Texts given = {"myapp://menu?action=image-resize&file=%2Ftmp%2Fa%20b.png&name=caf%C3%A9",
                       "myapp:settings/general?tab=2#frag"};
  // `owned` holds the references and `files` borrows the bare pointers, giving the array and count
  // in the form GApplication's open signal passes them.
  std::vector<GObjectPtr<GFile>> owned;
  std::vector<GFile*> files;
  for (const auto& uri : given) {
    owned.push_back(adopt(g_file_new_for_commandline_arg(uri.c_str())));
    files.push_back(owned.back().get());
  }
  EXPECT_EQ(uris_of(files.data(), static_cast<int>(files.size())), given);
}

}  // namespace
}  // namespace fw
