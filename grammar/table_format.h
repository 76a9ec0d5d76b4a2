// The grammar table byte code, the descriptor that hands it to the engine, the token
// vector (TVECT) token kinds and the failure codes. The engine's behaviour is in engine.cc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The descriptor. In the flat build the node area is a byte array with its size; each
// action is kept as a 32-bit far pointer (segment in the high word, offset in the low
// word) that the engine looks up in the table of action hooks (actions.h). Both words
// 0x0000 or both 0xFFFF mean that there is no action: the element that calls it fails.
struct GrammarDescriptor {
  const uint8_t* nodes;     // node base; node references are offsets from it
  uint32_t node_size;       // bytes in the node area; no read goes past it
  uint32_t name_action;     // called by Op::NAME
  uint32_t grammar_action;  // called by Op::ACTION
};

[[nodiscard]] constexpr uint32_t far_pointer(uint16_t segment, uint16_t offset) {
  return static_cast<uint32_t>(segment) << 16 | offset;
}
inline constexpr uint32_t kNoActionZero = far_pointer(0x0000, 0x0000);
inline constexpr uint32_t kNoActionOnes = far_pointer(0xFFFF, 0xFFFF);
[[nodiscard]] constexpr bool action_absent(uint32_t pointer) {
  return pointer == kNoActionZero || pointer == kNoActionOnes;
}
// The shipped hooks' far pointers (resolved by resolve_action_hook, actions.h).
inline constexpr uint32_t kNameActionHook = far_pointer(0x0001, 0x0004);
inline constexpr uint32_t kGrammarActionHook = far_pointer(0x0001, 0x0006);

// Opcodes. All multi-byte operands are little-endian; n and m are count bytes.
//
//  Op  Name       Operands                          Size
//   0  END        -                                 never stepped past: ends the node
//   1  NUMBER     -                                 1
//   2  NEVER      -                                 1
//   3  TEXT       n, n delimiter bytes              2 + n
//   4  NAME       n, n words (unused)               2 + 2n
//   5  KEYWORD    n, n chars, m, m words            3 + n + 2m
//   6  ACTION     n, n words (first selects)        2 + 2n
//   7  GFAIL      -                                 1
//   8  ACCEPT     -                                 1
//   9  FINISH     -                                 1
//  10  FAIL       -                                 1
//  11  GROUP      -                                 1
//  12  ENDGROUP   minimum byte, maximum byte        3
//  13  ALT        -                                 1
//  14  NOP        -                                 1
//  15  CALL       16-bit node offset                3
//  16  EOL        -                                 1
//  17  NOTE       n, n bytes                        2 + n
//  18  TRACE_ON   -                                 1
//  19  TRACE_OFF  -                                 1
// Opcodes 20 to 255 are invalid.
enum class Op : uint8_t {
  END,
  NUMBER,
  NEVER,
  TEXT,
  NAME,
  KEYWORD,
  ACTION,
  GFAIL,
  ACCEPT,
  FINISH,
  FAIL,
  GROUP,
  ENDGROUP,
  ALT,
  NOP,
  CALL,
  EOL,
  NOTE,
  TRACE_ON,
  TRACE_OFF,
};

// A keyword's letters match in either case: both sides are compared folded to upper
// case (only a-z fold), as are the characters CHAR_RANGE and the first-character sets
// test.
[[nodiscard]] constexpr uint8_t fold_upper(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - ('a' - 'A')) : ch;
}

// Operand offsets within an ENDGROUP element, from its opcode byte: the group's minimum
// and maximum iteration counts; the element after it starts kEndgroupSize bytes on.
inline constexpr std::size_t kEndgroupMin = 1;
inline constexpr std::size_t kEndgroupMax = 2;
inline constexpr std::size_t kEndgroupSize = 3;

// How an opcode's operands are laid out, which fixes its size.
enum class Operands : uint8_t {
  kNone,          // 1
  kCountedBytes,  // 2 + n
  kCountedWords,  // 2 + 2n
  kKeyword,       // 3 + n + 2m
  kMinMax,        // 3
  kNodeOffset,    // 3
};

struct OpFacts {
  Op op;
  const char* name;
  Operands operands;
};

inline constexpr OpFacts kOps[] = {
    {Op::END, "END", Operands::kNone},
    {Op::NUMBER, "NUMBER", Operands::kNone},
    {Op::NEVER, "NEVER", Operands::kNone},
    {Op::TEXT, "TEXT", Operands::kCountedBytes},
    {Op::NAME, "NAME", Operands::kCountedWords},
    {Op::KEYWORD, "KEYWORD", Operands::kKeyword},
    {Op::ACTION, "ACTION", Operands::kCountedWords},
    {Op::GFAIL, "GFAIL", Operands::kNone},
    {Op::ACCEPT, "ACCEPT", Operands::kNone},
    {Op::FINISH, "FINISH", Operands::kNone},
    {Op::FAIL, "FAIL", Operands::kNone},
    {Op::GROUP, "GROUP", Operands::kNone},
    {Op::ENDGROUP, "ENDGROUP", Operands::kMinMax},
    {Op::ALT, "ALT", Operands::kNone},
    {Op::NOP, "NOP", Operands::kNone},
    {Op::CALL, "CALL", Operands::kNodeOffset},
    {Op::EOL, "EOL", Operands::kNone},
    {Op::NOTE, "NOTE", Operands::kCountedBytes},
    {Op::TRACE_ON, "TRACE_ON", Operands::kNone},
    {Op::TRACE_OFF, "TRACE_OFF", Operands::kNone},
};
inline constexpr std::size_t kOpCount = std::size(kOps);

[[nodiscard]] constexpr bool ops_in_order(std::span<const OpFacts> ops) {
  for (std::size_t i = 0; i < ops.size(); ++i) {
    if (static_cast<std::size_t>(ops[i].op) != i) return false;
  }
  return true;
}
static_assert(ops_in_order(kOps), "kOps[i] must describe opcode i");
static_assert(kOpCount == 20 && static_cast<int>(Op::TRACE_OFF) == 19);

[[nodiscard]] constexpr bool op_valid(uint8_t opcode) { return opcode < kOpCount; }

// The size of the element at `at` in the node area, operands included (END counts 1,
// although stepping never moves past it). False when `at` is outside the area, the
// opcode is invalid, or the operands run past the end of the area.
[[nodiscard]] constexpr bool element_size(std::span<const uint8_t> area, std::size_t at,
                                          std::size_t* size) {
  if (at >= area.size() || !op_valid(area[at])) return false;
  const std::size_t left = area.size() - at;
  std::size_t need = 1;
  switch (kOps[area[at]].operands) {
    case Operands::kNone:
      break;
    case Operands::kCountedBytes:
      if (left < 2) return false;
      need = 2u + area[at + 1];
      break;
    case Operands::kCountedWords:
      if (left < 2) return false;
      need = 2u + 2u * area[at + 1];
      break;
    case Operands::kKeyword: {
      if (left < 2) return false;
      const std::size_t m_at = 2u + area[at + 1];
      if (left <= m_at) return false;
      need = m_at + 1u + 2u * area[at + m_at];
      break;
    }
    case Operands::kMinMax:
    case Operands::kNodeOffset:
      need = 3;
      break;
  }
  if (need > left) return false;
  *size = need;
  return true;
}

// Nesting budget: the start node's units, the cost of entering a node through CALL
// and a group body through GROUP, and the floor at or below which an activation aborts.
inline constexpr int kBudgetStart = 2004;
inline constexpr int kCallCost = 14;
inline constexpr int kGroupCost = 16;
inline constexpr int kBudgetFloor = 20;

// TVECT token kinds (the token's first byte) and their lengths.
//   NUMBER   0x01  5 bytes: kind, low word, high word of the 32-bit value
//   TEXT     0x03  2 + n: kind, n (0-255), the characters, backquotes removed
//   NAME     0x04  2 + n: kind, n (1-255), the name characters
//   KEYWORD  0x05  2 + 2m: kind, m, m words
enum class Token : uint8_t {
  NUMBER = 0x01,
  TEXT = 0x03,
  NAME = 0x04,
  KEYWORD = 0x05,
};
inline constexpr std::size_t kMaxTextToken = 255;  // characters a TEXT token holds

// Every parsed statement starts with its head: a KEYWORD token of one word (0x05 0x01,
// read as the little-endian word 0x0105) whose word is the statement code. A comment
// line's code is kCommentCode.
inline constexpr uint16_t kOneWordKeyword = 0x0105;  // label characters are such tokens too
inline constexpr uint16_t kStatementHead = kOneWordKeyword;
inline constexpr std::size_t kStatementHeadBytes = 4;  // 0x05 0x01 and the code
inline constexpr uint16_t kCommentCode = 0xFFFF;

// A label's name: its first kLabelNameChars label characters, letters in upper case
// (the grammar reads {label-char}1..8, fold_upper folds them); the rest are skipped.
inline constexpr uint16_t kLabelNameChars = 8;

// Failure reasons, left in the first TVECT byte of a failed parse.
inline constexpr uint8_t kFailSyntax = 0x00;    // "General parse failure (syntax)"
inline constexpr uint8_t kFailBudget = 0xFF;    // "Stack overflow"
inline constexpr uint8_t kFailGfail = 0xFE;     // "GFAIL encountered"
inline constexpr uint8_t kFailOverflow = 0xFD;  // "TVECT would overflow"
inline constexpr uint8_t kFailBadTable = 0xFC;  // "Grammar table is invalid"
// A first byte at or above this is a reason code and is kept when a parse fails;
// anything below becomes kFailSyntax.
inline constexpr uint8_t kFailReasonFloor = 0x80;
