// The parse engine: matches one statement line against a grammar table and fills
// the token vector (TVECT). Knows nothing of the script language.
#pragma once

#include <cstddef>
#include <cstdint>

#include "grammar/memo.h"

struct GrammarDescriptor;  // grammar/table_format.h

// Parses the NUL-terminated text (at most 256 characters) from the node at
// start_node. Success: true, *result is the TVECT length. Failure: false,
// *result is the furthest position and tvect[0] holds the reason byte
// (0x00 syntax, 0xFF budget, 0xFE GFAIL, 0xFD TVECT overflow, 0xFC bad table).
// Not re-entrant: the activation memo is one static object.
[[nodiscard]] bool PARSE_STATEMENT(const uint8_t* asciiz_text, uint8_t* tvect, uint16_t capacity,
                                   const GrammarDescriptor& grammar, uint16_t start_node,
                                   uint16_t* result);

// Keeps the decoded form of the grammar's table from call to call, for a table that
// never changes while the program runs (constant data, such as the shipped table's).
// Any other table is decoded afresh at every call.
void keep_table_program(const GrammarDescriptor& grammar);

// The three engines give the same results; only the time differs. The plain engine
// reads the byte code as it stands and is the reference. The memo engine steps
// through the table's decoded program and replays an activation that recurs within a
// line from its recorded outcome. The compiled engine (the default) runs the table's
// compiled parser where it has one, and hands the line to the memo engine where it
// nests deeper than the compiled-call limit (or runs very many activations); a table without
// one runs on the memo engine. For tests and the benchmarks.
enum class ParseEngine : uint8_t { kPlain, kMemo, kCompiled };
void set_parse_engine(ParseEngine engine);
[[nodiscard]] ParseEngine parse_engine();

// Off: the plain engine; on: the default engine again.
void set_parse_memo(bool on);
[[nodiscard]] bool parse_memo();  // anything but the plain engine

// How deep in nesting activations (those that call or open a group) the compiled
// parser runs a line itself before it hands every deeper one to the memo engine, which
// bounds the work on deeply nested lines: measured in the budget that each level spends
// and each return gives back, a level of the limit being a call's cost (kCallCost; a
// group costs a little more). kCompiledCallLimit unless a test sets it. A line that
// enters kCompiledLineCalls of them in all is handed over as well, which bounds the
// work on lines that backtrack much.
inline constexpr uint32_t kCompiledCallLimit = 120;
inline constexpr uint32_t kCompiledLineCalls = 4096;
void set_compiled_call_limit(uint32_t activations);

// Caps what the memo may record per line (outcomes, token bytes; at most kMemoSlots and
// kMemoTokenBytes, which are also the defaults), so that tests can make it run full.
void set_parse_memo_limits(std::size_t outcomes, std::size_t token_bytes);

// What the last PARSE_STATEMENT did: elements the interpreter executed (the compiled
// parser counts none), and the memo's counts when it was on.
struct ParseCounts {
  uint64_t elements = 0;
  bool memo = false;
  bool compiled = false;  // the compiled parser ran it (and maybe handed over to the memo)
  MemoStats memo_stats;
};
[[nodiscard]] ParseCounts last_parse_counts();
