/*
 * Converts between raw bytes and padded Base64 text. Both directions work through a 24-bit group
 * that holds three bytes or four 6-bit digits, and share one alphabet, from which the decoding
 * table is built at compile time. Decoding is strict: whitespace, missing padding or a foreign
 * character makes the whole text invalid.
 */
#include "fw/base64.h"

#include <array>

namespace fw {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> decoding_table() {
  std::array<int, 256> table{};
  // -1 marks characters outside the alphabet; 0 would not do, as it is the value of 'A'.
  for (auto& value : table) value = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
  return table;
}

constexpr auto kDecoding = decoding_table();

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts through unsigned char stop bytes from 0x80 up from sign-extending over the rest of
    // the group. "Man" gives 0x4D616E, whose digits 19, 22, 5 and 46 spell "TWFu".
    const auto group = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16 |
                       static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                       static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 2]));
    out.push_back(kAlphabet[group >> 18 & 63]);
    out.push_back(kAlphabet[group >> 12 & 63]);
    out.push_back(kAlphabet[group >> 6 & 63]);
    out.push_back(kAlphabet[group & 63]);
  }
  const auto rest = bytes.size() - i;
  if (rest > 0) {
    unsigned group = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) group |= static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out.push_back(kAlphabet[group >> 18 & 63]);
    out.push_back(kAlphabet[group >> 12 & 63]);
    // One leftover byte fills two digits and two leftover bytes fill three: "M" becomes "TQ==" and
    // "Ma" becomes "TWE=".
    out.push_back(rest == 2 ? kAlphabet[group >> 6 & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int padding = 0;
    unsigned group = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      if (c == '=') {
        // Only the last one or two characters of the last group may be padding.
        if (!last || j < 2) return std::nullopt;
        ++padding;
        // Padding still shifts in six zero bits, so the bytes sit at the same positions as in a
        // full group.
        group <<= 6;
        continue;
      }
      // A digit after padding, as in "TQ=A", is refused.
      if (padding > 0) return std::nullopt;
      const int value = kDecoding[static_cast<unsigned char>(c)];
      if (value < 0) return std::nullopt;
      group = group << 6 | static_cast<unsigned>(value);
    }
    out.push_back(static_cast<char>(group >> 16 & 0xff));
    // Each padding character drops one byte: "TWE=" yields two bytes and "TQ==" one.
    if (padding < 2) out.push_back(static_cast<char>(group >> 8 & 0xff));
    if (padding < 1) out.push_back(static_cast<char>(group & 0xff));
  }
  return out;
}

}  // namespace fw
