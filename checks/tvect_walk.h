// Bounded reading of a line's TVECT for the checks: every read stays inside the
// span the caller gives (the TVECT length cut to its buffer), however malformed the
// vector is.
#pragma once

#include <cstdint>
#include <span>

#include "checks/findings.h"

namespace checks_detail {

using Tvect = std::span<const uint8_t>;

inline constexpr uint8_t kTokenNumber = 0x01;
inline constexpr uint8_t kTokenText = 0x03;
inline constexpr uint8_t kTokenName = 0x04;
inline constexpr uint8_t kTokenKeyword = 0x05;

// A variable is the KEYWORD token with two values, the first 0 (05 02 00 00, then its
// kind), and the NUMBER token of its number. CHECK_VARIABLES finds nothing, neither
// a variable nor a fault, in a TVECT shorter than that KEYWORD token.
inline constexpr uint16_t kVariableTokenSize = 6;

// True when the bytes [offset, offset + count) lie inside the TVECT.
inline bool tvect_holds(Tvect tvect, uint16_t offset, uint16_t count) {
  return offset <= tvect.size() && count <= tvect.size() - offset;
}

// The little-endian word at offset; the caller has checked tvect_holds(offset, 2).
inline uint16_t word_at(Tvect tvect, uint16_t offset) {
  return static_cast<uint16_t>(tvect[offset] | (tvect[offset + 1u] << 8));
}

// Length of the token at offset (NUMBER 5, TEXT and NAME 2 plus their count,
// KEYWORD 2 plus twice their count), or 0 when its kind is unknown or it runs past
// the TVECT's end: a walk stops there.
inline uint16_t token_length(Tvect tvect, uint16_t offset) {
  if (!tvect_holds(tvect, offset, 1)) return 0;
  uint16_t length = 0;
  const uint8_t kind = tvect[offset];
  if (kind == kTokenNumber) {
    length = 5;
  } else if (kind == kTokenText || kind == kTokenName || kind == kTokenKeyword) {
    if (!tvect_holds(tvect, offset, 2)) return 0;
    const uint16_t count = tvect[offset + 1u];
    length = static_cast<uint16_t>(2 + (kind == kTokenKeyword ? 2 * count : count));
  } else {
    return 0;
  }
  return tvect_holds(tvect, offset, length) ? length : 0;
}

// The statement code of the head 0x05 0x01 code, or false when the TVECT is too
// short to hold one.
inline bool statement_code(Tvect tvect, uint16_t* code) {
  if (!tvect_holds(tvect, 0, 4)) return false;
  *code = word_at(tvect, 2);
  return true;
}

// A finding of the given kind about the line, with the line's number and statement code.
inline Finding finding_on(FindingKind kind, const ParsedLine& line) {
  Finding finding{kind};
  finding.line = line.number;
  uint16_t code = 0;
  if (statement_code(line.tvect, &code)) finding.statement_code = code;
  return finding;
}

}  // namespace checks_detail
