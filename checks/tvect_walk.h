// Bounded reading of the current TVECT for the checks: every read stays inside
// both the TVECT length and its buffer, however malformed the vector is.
#pragma once

#include <algorithm>
#include <cstdint>

#include "compiler/state.h"

namespace checks_detail {

inline constexpr uint8_t kTokenNumber = 0x01;
inline constexpr uint8_t kTokenText = 0x03;
inline constexpr uint8_t kTokenName = 0x04;
inline constexpr uint8_t kTokenKeyword = 0x05;

// The part of the TVECT that holds tokens: its length, cut to the buffer.
inline uint16_t tvect_end() { return std::min<uint16_t>(tvect.length, kTvectCapacity); }

// True when the bytes [offset, offset + count) lie inside the TVECT.
inline bool tvect_holds(uint16_t offset, uint16_t count) {
  const uint16_t end = tvect_end();
  return offset <= end && count <= end - offset;
}

// The little-endian word at offset; the caller has checked tvect_holds(offset, 2).
inline uint16_t word_at(uint16_t offset) {
  return static_cast<uint16_t>(tvect.bytes[offset] | (tvect.bytes[offset + 1] << 8));
}

// Length of the token at offset (NUMBER 5, TEXT and NAME 2 plus their count,
// KEYWORD 2 plus twice their count), or 0 when its kind is unknown or it runs past
// the TVECT's end: a walk stops there.
inline uint16_t token_length(uint16_t offset) {
  if (!tvect_holds(offset, 1)) return 0;
  uint16_t length = 0;
  const uint8_t kind = tvect.bytes[offset];
  if (kind == kTokenNumber) {
    length = 5;
  } else if (kind == kTokenText || kind == kTokenName || kind == kTokenKeyword) {
    if (!tvect_holds(offset, 2)) return 0;
    const uint16_t count = tvect.bytes[offset + 1];
    length = static_cast<uint16_t>(2 + (kind == kTokenKeyword ? 2 * count : count));
  } else {
    return 0;
  }
  return tvect_holds(offset, length) ? length : 0;
}

// The statement code of the head 0x05 0x01 code, or false when the TVECT is too
// short to hold one.
inline bool statement_code(uint16_t* code) {
  if (!tvect_holds(0, 4)) return false;
  *code = word_at(2);
  return true;
}

}  // namespace checks_detail
