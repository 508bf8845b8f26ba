// The fixture web build as embedded by the generator: keys, stored streams, hashes, lookup.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "brotli_compress.h"
#include "fw/assets.h"
#include "fw_fixture_assets.h"

namespace {

namespace fs = std::filesystem;

// Digest of zero bytes, expected for a script element that has a src and no text.
constexpr std::string_view kEmptyScriptHash =
    "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='";
const fs::path kDist = FW_FIXTURE_DIST_DIR;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

// Computed here apart from the generator: its own Base64, OpenSSL only for the digest.
std::string expected_hash(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string b64;
  // Encodes three bytes as four characters. A SHA-256 digest has 32 bytes: ten full groups, then a
  // group at i = 30 with two bytes, which gives three characters and one "=", 44 in total.
  for (unsigned int i = 0; i < length; i += 3) {
    const unsigned int n = (digest[i] << 16) | (i + 1 < length ? digest[i + 1] << 8 : 0) |
                           (i + 2 < length ? digest[i + 2] : 0);
    b64 += kAlphabet[(n >> 18) & 63];
    b64 += kAlphabet[(n >> 12) & 63];
    b64 += i + 1 < length ? kAlphabet[(n >> 6) & 63] : '=';
    b64 += i + 2 < length ? kAlphabet[n & 63] : '=';
  }
  return "'sha256-" + b64 + "'";
}

// Builds the expected keys from the folder itself. Directory iteration has no fixed order, so the
// keys are sorted, and generic_string keeps "/" as the separator on any platform.
std::vector<std::string> fixture_keys() {
  std::vector<std::string> keys;
  for (const auto& entry : fs::recursive_directory_iterator(kDist)) {
    if (entry.is_regular_file()) {
      keys.push_back("/" + entry.path().lexically_relative(kDist).generic_string());
    }
  }
  std::ranges::sort(keys);
  return keys;
}

std::vector<std::string> strings(const std::vector<std::string_view>& views) {
  return {views.begin(), views.end()};
}

class AssetTableTest : public ::testing::Test {
 protected:
  fw::AssetTable table_{fw_test::fixture_assets()};
};

TEST_F(AssetTableTest, HoldsEveryFileOnceUnderItsExactKeyInKeyOrder) {
  const std::vector<std::string> keys = fixture_keys();
  // Fatal, because the loop indexes entries() by the position in keys.
  ASSERT_EQ(table_.entries().size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const fw::AssetEntry& entry = table_.entries()[i];
    EXPECT_EQ(entry.key, keys[i]);
    // Compares addresses: find must return the element of entries() itself, not an equal copy.
    EXPECT_EQ(table_.find(keys[i]), &entry) << keys[i];
    // substr(1) drops the leading "/". With it, the right side would be an absolute path and the
    // path operator would discard kDist.
    EXPECT_EQ(table_.get(keys[i]), read_file(kDist / keys[i].substr(1))) << keys[i];
  }
}

// The table does no normalizing of its own. Case, percent-escapes, a trailing slash or a missing
// leading one all make a different key; "/nested" is not resolved to its index page here, as it is
// when a request is served.
TEST_F(AssetTableTest, FindsKeysByteForByteOnly) {
  struct Case {
    std::string_view key;
    bool found;
  };
  const Case cases[] = {
      {"/fonts/Open Sans/OpenSans-Regular.otf", true},
      {"/icons/caf\xc3\xa9.svg", true},
      {"/nested/index.html", true},
      {"/Settings.html", false},
      {"/settings.HTML", false},
      {"settings.html", false},
      {"/settings.html/", false},
      {"/settings.htm", false},
      {"/fonts/Open%20Sans/OpenSans-Regular.otf", false},
      {"/icons/cafe\xcc\x81.svg", false},  // the same name decomposed is another key
      {"/nested", false},
      {"/", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const fw::AssetEntry* entry = table_.find(c.key);
    EXPECT_EQ(entry != nullptr, c.found) << c.key;
    if (entry != nullptr) {
      EXPECT_EQ(entry->key, c.key);
    }
    // For these intact streams get has a value exactly where find has an entry.
    EXPECT_EQ(table_.get(c.key).has_value(), c.found) << c.key;
  }
}

TEST_F(AssetTableTest, StoresAFileBrotliCannotShrinkAsAStreamFiveBytesLonger) {
  // Random pixels: the encoder falls back to one uncompressed meta-block, whose header with a
  // five-nibble length (files from 64 KiB to 1 MiB) and the closing empty block add five bytes.
  const std::string png = read_file(kDist / "images/noise.png");
  // Guards the premise of the five bytes: up to 65536 bytes the length fits into four nibbles, and
  // the header would have another size.
  ASSERT_GT(png.size(), 65536u);
  const fw::AssetEntry* entry = table_.find("/images/noise.png");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->stream.size(), png.size() + 5);
  EXPECT_EQ(table_.get("/images/noise.png"), png);
}

// fixture_keys is sorted, so collecting the digests in its order also gives the order expected of
// the table.
TEST_F(AssetTableTest, SharedHashesAreTheDigestsOfEveryScriptFileInKeyOrder) {
  std::vector<std::string> expected;
  for (const std::string& key : fixture_keys()) {
    if (key.ends_with(".js")) expected.push_back(expected_hash(read_file(kDist / key.substr(1))));
  }
  // Without a script in the fixture the comparison would hold between two empty lists and prove
  // nothing.
  ASSERT_FALSE(expected.empty());
  const std::vector<std::string> shared(table_.shared_hashes().begin(),
                                        table_.shared_hashes().end());
  EXPECT_EQ(shared, expected);
  // 44 Base64 characters, 7 for "sha256-" and 2 quotes make 53.
  for (const std::string& hash : shared) EXPECT_EQ(hash.size(), 53u);
}

TEST_F(AssetTableTest, HashesForAKeyAreTheSharedOnesThenThePagesOwn) {
  const std::vector<std::string> shared(table_.shared_hashes().begin(),
                                        table_.shared_hashes().end());
  auto with = [&](std::vector<std::string> own) {
    std::vector<std::string> all = shared;
    all.insert(all.end(), own.begin(), own.end());
    return all;
  };
  struct Case {
    std::string_view key;
    std::vector<std::string> expected;
  };
  // The inline hash covers exactly the text between the tags, so even an added newline would
  // change it. A script file and an unknown key both get the shared hashes alone; a missing key is
  // not an error here.
  const Case cases[] = {
      // One module script with a src and no text.
      {"/settings.html", with({std::string(kEmptyScriptHash)})},
      // An inline script, then a src-only one; script tags inside a comment or a title are text.
      {"/inline.html",
       with({expected_hash("window.ready = true;"), std::string(kEmptyScriptHash)})},
      {"/nested/index.html", shared},
      {"/assets/app-90ab12cd.js", shared},
      {"/missing.html", shared},
  };
  for (const Case& c : cases) EXPECT_EQ(strings(table_.hashes_for(c.key)), c.expected) << c.key;
}

// A table of one entry: with one slot every key lands on it, so only the key comparison decides.
struct SingleEntryTable {
  // The entry and the table data refer to members of this object, so it must stay in place while a
  // table uses it. A copy would still point at the entry of the original.
  explicit SingleEntryTable(std::vector<unsigned char> bytes) : stream(std::move(bytes)) {
    entry = {"/only.txt", stream, {}};
    data.pilots = pilots;
    data.slots = slots;
    data.entries = {&entry, 1};
  }
  std::vector<unsigned char> stream;
  std::array<std::uint32_t, 1> pilots{0};
  std::array<std::uint32_t, 1> slots{1};
  fw::AssetEntry entry;
  fw::AssetTableData data;
};

TEST(AssetDecompressTest, RoundTripsThroughManyWindows) {
  std::string text;
  // Varied but repeatable lines: i = 1 gives 7919, i = 2 gives 15838 % 10007 = 5831. The largest
  // product, 39999 * 7919, still fits a 32-bit int.
  for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i * 7919 % 10007) + "\n";
  std::string noise(150000, '\0');
  std::uint32_t state = 12345;
  for (char& c : noise) {
    // A fixed seed makes the noise the same on each run, and unsigned arithmetic wraps without
    // undefined behavior. The top byte is taken because the low bits of such a generator repeat
    // after short periods.
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  // The empty string and the single byte cover the smallest inputs; the empty one must come back
  // as an empty value, not as a failure.
  for (const std::string& original : {std::string(), std::string("x"), text, noise}) {
    const auto stream = ctxgen::brotli_compress(original, 5);
    EXPECT_EQ(fw::decompress_asset(stream), original) << original.size();
  }
}

// Damage must give no value at all, not the part decoded so far. A stream that is complete but
// followed by one more byte counts as damaged too.
TEST(AssetDecompressTest, YieldsNothingForADamagedStream) {
  const std::string original = "a value that decodes when it is whole, " + std::string(5000, 'z');
  const auto good = ctxgen::brotli_compress(original, 9);
  const std::vector<unsigned char> truncated(good.begin(), good.end() - 1);
  auto trailing = good;
  trailing.push_back(0x00);
  const std::vector<unsigned char> garbage{0xff, 0xff, 0xff, 0xff, 0x00, 0x13, 0x37};

  struct Case {
    const char* name;
    std::vector<unsigned char> stream;
  };
  // A flipped byte is not among them: brotli has no checksum, so such a stream may still decode.
  const Case cases[] = {
      {"truncated", truncated}, {"trailing byte", trailing}, {"garbage", garbage}, {"empty", {}}};
  for (const Case& c : cases) {
    EXPECT_EQ(fw::decompress_asset(c.stream), std::nullopt) << c.name;
    SingleEntryTable one(c.stream);
    const fw::AssetTable table(one.data);
    // Lookup compares keys and does not decode, so the entry is found although get yields nothing.
    EXPECT_NE(table.find("/only.txt"), nullptr) << c.name;
    EXPECT_EQ(table.get("/only.txt"), std::nullopt) << c.name;
  }
  // The intact stream goes through the same hand-built table, which shows that the failures above
  // come from the damage and not from the table's setup.
  SingleEntryTable whole(good);
  EXPECT_EQ(fw::AssetTable(whole.data).get("/only.txt"), original);
  EXPECT_EQ(fw::AssetTable(whole.data).find("/other.txt"), nullptr);
}

}  // namespace
