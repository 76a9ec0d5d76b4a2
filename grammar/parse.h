// The state of one PARSE_STATEMENT call, shared by the interpreter (engine.cc) and the
// memo's recording and replay (memo_replay.cc). Not for use outside the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "grammar/actions.h"
#include "grammar/memo.h"
#include "grammar/program.h"
#include "grammar/table_format.h"
#include "grammar/tvect.h"

// Everything one call of PARSE_STATEMENT works on; reset at every call.
struct Parse {
  const uint8_t* text = nullptr;
  uint16_t text_length = 0;
  std::span<const uint8_t> table;
  const GrammarDescriptor* grammar = nullptr;
  TvectWriter tvect{};
  ActionHook name_hook = nullptr;  // the descriptor's hooks, resolved once
  ActionHook grammar_hook = nullptr;
  uint16_t position = 0;
  uint16_t furthest = 0;
  bool accepted = false;
  bool aborted = false;
  uint64_t elements = 0;  // elements executed, for the counts of the last parse
  // The memo engine only (the plain engine leaves these unused):
  ActivationMemo* memo = nullptr;    // nullptr: the plain engine
  Program* program = nullptr;        // the table's program; set exactly when memo is
  bool recording = true;             // outcomes may be recorded
  uint32_t first_byte_writes = 0;    // writes (or overflows) that reached the first TVECT byte
  int lowest_budget = kBudgetStart;  // the lowest budget an activation was entered with
  // The compiled engine only: the lowest budget at which it enters a nesting activation
  // itself (the depth limit), and how many more it may enter in this line, before it
  // hands each to the memo engine (activate_with_memo).
  int compiled_budget_floor = 0;
  uint32_t compiled_calls_left = 0;
  uint8_t recorded = 0;  // outcomes recorded in this line (compiled.h), and the next slot
  uint8_t recorded_next = 0;
  bool recorded_lead_clean = false;  // a recorded node returns: its leading group matched nothing
};

// Runs one activation on the memo engine: a node entered at `first` (through the start
// or a CALL) or a group body entered at the element after its GROUP. Success leaves the
// position and tokens it reached; failure puts them back where they were on entry. A
// group body that succeeds sets *after to the element after its ENDGROUP. engine.cc.
[[nodiscard]] bool run_activation(Parse& p, std::size_t first, bool group_body, int budget,
                                  std::size_t* after);

// A parser compiled ahead of time from one table's byte code (generators/gramcc): runs the
// parse from start_node and sets *success, or returns false, having done nothing, when
// start_node is not one of the table's nodes.
using CompiledParser = bool (*)(Parse& p, uint16_t start_node, bool* success);

// Runs `parser` for the table that keep_table_program kept (the same descriptor), from
// the next PARSE_STATEMENT on. engine.cc.
void keep_compiled_parser(const GrammarDescriptor& grammar, CompiledParser parser);

// Counts a write (or an overflow) that reached the first TVECT byte. engine.cc.
void note_first_byte(Parse& p);

// The elements that the interpreter and the compiled parsers share (engine.cc), each
// as the interpreter runs it: true when it succeeded.
// Ends the parse with `reason` as its only token; every activation fails from here on.
void abort_parse(Parse& p, uint8_t reason);
[[nodiscard]] bool run_number(Parse& p);
[[nodiscard]] bool run_text(Parse& p, std::size_t at);
[[nodiscard]] bool run_name(Parse& p, std::size_t at, std::size_t size);
