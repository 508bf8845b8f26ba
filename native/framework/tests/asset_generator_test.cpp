// The generator's parts: script elements of a page, policy hashes, the perfect hash that the
// run-time lookup must agree with, and repeatable output.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "asset_build.h"
#include "asset_emit.h"
#include "fw/assets.h"
#include "fw/testing/scratch_folder.h"
#include "html_scripts.h"
#include "perfect_hash.h"
#include "policy_hash.h"

namespace {

namespace fs = std::filesystem;

// A script element gives one entry in document order, an empty one if it has only a src. Tags
// inside comments, titles, text areas and style sheets are plain text and give none. The end tag
// counts even within a string literal, so `let s = "</script>";` is cut off right after its
// opening quote.
TEST(AssetGeneratorTest, FindsScriptElementTextsAsABrowserDoes) {
  using Texts = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string_view html;
    Texts expected;
  };
  const Case cases[] = {
      {"module entry with src only", R"(<script type="module" src="/assets/a.js"></script>)", {""}},
      {"inline text kept exactly", "<script>\n  let a = 1;\n</script>", {"\n  let a = 1;\n"}},
      {"document order",
       "<script>one</script><p>x</p><script src=x></script><script>3</script>",
       {"one", "", "3"}},
      {"tag name in any case", "<SCRIPT>a</SCRIPT><ScRiPt>b</sCrIpT >", {"a", "b"}},
      {"\">\" inside a quoted attribute", R"(<script data-x="a > b" data-y='>'>t</script>)", {"t"}},
      {"an end tag inside a string ends the element",
       R"(<script>let s = "</script>";</script>)",
       {"let s = \""}},
      {"inside a comment", "<!-- a > b <script>x</script> --><script>y</script>", {"y"}},
      {"short comments", "<!--><script>a</script><!---><script>b</script>", {"a", "b"}},
      {"inside title and textarea",
       "<title><script>t</script></title><textarea><script>u</script></textarea>",
       {}},
      {"inside a style sheet", "<style>a::after{content:'<script>x</script>'}</style>", {}},
      {"not a script tag", "<scripts>a</scripts><script-x>b</script-x><noscript2>c", {}},
      {"doctype and processing instruction", "<!doctype html><?xml x?><script>z</script>", {"z"}},
      {"line breaks normalised", "<script>a\r\nb\rc</script>", {"a\nb\nc"}},
      {"unterminated element runs to the end", "<script>tail", {"tail"}},
      {"end tag prefix only", "<script>a</scriptx>b</script>", {"a</scriptx>b"}},
      {"no scripts", "<!doctype html><html><body>hi</body></html>", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ctxgen::script_texts(c.html), c.expected) << c.name;
}

TEST(AssetGeneratorTest, PolicyHashIsQuotedBase64OfTheSha256Digest) {
  struct Case {
    std::string_view bytes;
    std::string_view source;
  };
  const Case cases[] = {
      {"", "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"},
      {"abc", "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='"},
      {"window.ready = true;", "'sha256-asm8aAmFS8uQhg2Eqy2o33b0pmZM8bVE6479NcKZ0mk='"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ctxgen::sha256_source(c.bytes), c.source);
    // The length does not depend on the input: a digest of 32 bytes takes 44 base64 characters,
    // `sha256-` adds 7 and the two single quotes 2, which makes 53.
    EXPECT_EQ(c.source.size(), 53u);
  }
}

// A run-time table over the generator's lookup for these keys (streams are not needed).
struct LookupTable {
  // Lookups return addresses inside `entries`, as the test below compares, so `data` is filled
  // only after the last push_back; a later one could move the entries. Entries follow the order of
  // the keys, which lets the test expect entry i for key i.
  explicit LookupTable(std::vector<std::string> all) : keys(std::move(all)) {
    ph = ctxgen::build_perfect_hash(keys);
    for (const std::string& key : keys) entries.push_back({key, {}, {}});
    data = {ph.seed, ph.pilots, ph.slots, entries, {}};
  }
  std::vector<std::string> keys;
  ctxgen::PerfectHash ph;
  std::vector<fw::AssetEntry> entries;
  fw::AssetTableData data;
};

TEST(AssetGeneratorTest, PerfectHashFindsEveryKeyAndNothingElse) {
  std::vector<std::string> many;
  for (int i = 0; i < 3000; ++i) many.push_back("/icons/icon-" + std::to_string(i) + ".svg");
  const std::vector<std::vector<std::string>> sets{
      {},
      {"/only.html"},
      {"/a", "/A"},
      {"/a", "/a/", "/a/index.html", "/a.html", "/"},
      {"/fonts/Open Sans/OpenSans-Regular.otf", "/fonts/Open%20Sans/OpenSans-Regular.otf"},
      many,
  };
  for (const auto& keys : sets) {
    SCOPED_TRACE(keys.size());
    const LookupTable lookup(keys);
    // has_single_bit is false for 0, so the empty key set too must get at least one slot and one
    // pilot.
    EXPECT_TRUE(std::has_single_bit(lookup.ph.slots.size()));
    EXPECT_TRUE(std::has_single_bit(lookup.ph.pilots.size()));
    const fw::AssetTable table(lookup.data);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Compares addresses, not contents: the lookup must return the table's own entry for this
      // key.
      EXPECT_EQ(table.find(keys[i]), &lookup.entries[i]) << keys[i];
    }
    // A perfect hash sends a string that is no key to some slot as well, so a lookup must still
    // tell near misses apart, such as "/only.htm" or icon 3000, the first number not generated.
    // Some of these strings are keys in some sets, "/" in the fourth for example, and are skipped
    // there.
    for (std::string_view absent : {"", "/", "/b", "/only.htm", "/icons/icon-3000.svg", "/A/"}) {
      if (std::ranges::find(keys, absent) == keys.end()) {
        EXPECT_EQ(table.find(absent), nullptr) << absent;
      }
    }
  }
}

TEST(AssetGeneratorTest, PerfectHashRefusesDuplicateKeys) {
  const std::vector<std::string> keys{"/a", "/b", "/a"};
  // Equal keys hash alike under any seed, so no arrangement could give them separate slots; the
  // builder has to report them.
  EXPECT_THROW(ctxgen::build_perfect_hash(keys), std::invalid_argument);
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string instead of an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

TEST(AssetGeneratorTest, SameFolderGivesTheSameOutputWhateverTheThreadCount) {
  const fw::testing::ScratchFolder out("ctxgen-test");
  std::vector<fs::path> dirs;
  // Five threads may finish their work in a different order from run to run, so output equal to
  // that of a single thread shows that scheduling does not reach the files.
  for (unsigned threads : {1u, 5u}) {
    auto table = ctxgen::build_asset_table(FW_FIXTURE_DIST_DIR, {.quality = 5, .threads = threads});
    ASSERT_TRUE(table) << table.error();
    const fs::path dir = out / std::to_string(threads);
    ASSERT_TRUE(ctxgen::emit_asset_table(*table, {dir, "t", "ns::t", true}));
    dirs.push_back(dir);
  }
  for (const char* file : {"t.cpp", "t.h", "t.bin", "t.txt"}) {
    EXPECT_EQ(read_file(dirs[0] / file), read_file(dirs[1] / file)) << file;
    // Two files that are both missing would read as equal empty strings and pass the comparison
    // above.
    EXPECT_FALSE(read_file(dirs[0] / file).empty()) << file;
  }
}

TEST(AssetGeneratorTest, FailsOnAMissingFolder) {
  const auto table = ctxgen::build_asset_table("/nonexistent/dist", {});
  ASSERT_FALSE(table);
  // Pins only that the message names the folder, not how it is worded.
  EXPECT_NE(table.error().find("/nonexistent/dist"), std::string::npos);
}

}  // namespace
