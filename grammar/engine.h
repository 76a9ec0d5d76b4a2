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

// With the memo on (the default) an activation that recurs within a line is replayed
// from its recorded outcome; off, every activation runs. The results are the same
// either way; only the time differs. For tests and the benchmark.
void set_parse_memo(bool on);
[[nodiscard]] bool parse_memo();

// Caps what the memo may record per line (outcomes, token bytes; at most kMemoSlots and
// kMemoTokenBytes, which are also the defaults), so that tests can make it run full.
void set_parse_memo_limits(std::size_t outcomes, std::size_t token_bytes);

// What the last PARSE_STATEMENT did: elements executed, and the memo's counts when
// it was on.
struct ParseCounts {
  uint64_t elements = 0;
  bool memo = false;
  MemoStats memo_stats;
};
[[nodiscard]] ParseCounts last_parse_counts();
