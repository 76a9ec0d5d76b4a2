// Eight bytes at a time: a 64-bit word loaded from memory in address order, and where
// in it the first byte below a limit lies. The line reader copies runs with it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace byte_words {

static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");

inline constexpr uint64_t kOnes = 0x0101010101010101u;
inline constexpr uint64_t kHighs = 0x8080808080808080u;

inline uint64_t load(const uint8_t* at) {
  uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

inline void store(uint8_t* at, uint64_t word) { std::memcpy(at, &word, sizeof word); }

// The high bit of each byte below `limit` (1 to 128). A borrow reaches a byte only
// from a lower byte below `limit`, so the lowest bit set is exact; bits above it may
// be set for bytes that are not below.
constexpr uint64_t bytes_below(uint64_t word, uint8_t limit) {
  return (word - kOnes * limit) & ~word & kHighs;
}

// The index (0 to 7) of the byte of the lowest bit set; 8 when none is set.
constexpr unsigned first_marked(uint64_t marks) {
  return static_cast<unsigned>(std::countr_zero(marks)) / 8u;
}

}  // namespace byte_words
