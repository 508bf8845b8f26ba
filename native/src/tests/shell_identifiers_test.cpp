// Session and installation ids: the exact text forms other services parse.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "shell/identifiers.h"

namespace vantorel {
namespace {

// Both extremes pin the fixed bits: with all ones, byte 6 becomes 4f and byte 8 becomes bf; with
// all zeros they become 40 and 80.
TEST(SessionId, SetsVersionAndVariantWhateverTheRandomBytes) {
  const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::array<std::uint8_t, 16> all_ones;
  all_ones.fill(0xff);
  EXPECT_EQ(session_id_from(all_ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  EXPECT_EQ(session_id_from({}), "00000000-0000-4000-8000-000000000000");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    auto id = new_session_id();
    ASSERT_TRUE(id) << id.error();
    EXPECT_TRUE(std::regex_match(*id, form)) << *id;
    seen.insert(*id);
  }
  // A repeated id would make the set smaller than the number of rounds.
  EXPECT_EQ(seen.size(), 200u);
}

// The twelve picks hit both ends of each character range and show the wrap: 64 gives "_" like 0,
// and 140 gives "a" like 12. The nine bytes left at zero make the trailing underscores.
TEST(InstallationId, MapsEachByteByItsLowSixBits) {
  std::array<std::uint8_t, 21> bytes{};
  // 0 -> "_", 1 -> "-", 2 -> "0", 12 -> "a", 38 -> "A", 63 -> "Z"; high bits are dropped.
  const std::uint8_t picks[] = {0, 1, 2, 11, 12, 37, 38, 63, 64, 65, 255, 128 + 12};
  for (std::size_t i = 0; i < std::size(picks); ++i) bytes[i] = picks[i];
  EXPECT_EQ(installation_id_from(bytes), "_-09azAZ_-Za_________");

  const std::regex form("^[_0-9a-zA-Z-]{21}$");
  auto id = new_installation_id();
  ASSERT_TRUE(id) << id.error();
  EXPECT_TRUE(std::regex_match(*id, form)) << *id;
}

}  // namespace
}  // namespace vantorel
