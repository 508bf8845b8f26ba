#pragma once
// Builds the lookup of the embedded asset table: a perfect hash (hash and displace) whose
// layout and hash functions are those of fw/assets.h.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ctxgen {

struct PerfectHash {
  std::uint64_t seed = 0;
  std::vector<std::uint32_t> pilots;  // one per bucket, power-of-two count
  std::vector<std::uint32_t> slots;   // 1 + key index, 0 when empty; power-of-two count
};

// Keys must be distinct; throws std::invalid_argument otherwise.
PerfectHash build_perfect_hash(std::span<const std::string> keys);

}  // namespace ctxgen
