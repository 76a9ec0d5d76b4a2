// The parse engine: a backtracking interpreter of the grammar table byte code. Nodes
// and group bodies run as activations with restore points; alternatives are tried in
// table order and the first that succeeds wins. The table's language is not known here.
//
// One interpreter serves two engines. The plain engine reads the byte code as it
// stands, working out every size and scan at each step; it is the reference. The memo
// engine steps through the table's program (program.h), where each is worked out once,
// fails a CALL, a GROUP or an alternative at once when the program shows that the next
// character cannot start it, and sends every activation that nests through
// activate_with_memo (memo_replay.cc), which replays one that recurs within the line.
//
// A table that has a compiled parser (gramcc's output, compiled.h) is run by it instead:
// the same steps, worked out when the program was built. It hands each nesting
// activation to the memo engine that lies deeper than its limit.
#include "grammar/engine.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>

#include "grammar/actions.h"
#include "grammar/memo_replay.h"
#include "grammar/parse.h"
#include "grammar/program.h"
#include "grammar/scan.h"
#include "library/format.h"

namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kBackquote = '`';
constexpr std::size_t kMaxTextScan = 0xFFFF;  // positions are 16-bit

// One memo for every line: a static object, far too large for the stack.
ActivationMemo memo_store;
ParseEngine engine_choice = ParseEngine::kCompiled;
// The budget below which the compiled parser hands nesting activations over: the start
// less kCallCost for each level of the limit (a group costs a little more).
int budget_floor_of(uint32_t levels) {
  const int64_t floor = int64_t{kBudgetStart} - int64_t{levels} * kCallCost;
  return floor < -kBudgetStart ? -kBudgetStart : static_cast<int>(floor);
}
int compiled_budget_floor = budget_floor_of(kCompiledCallLimit);
ParseCounts counts_of_last_parse;

// The program of the table that keep_table_program named, kept from call to call, and
// the one renewed at every call for any other table.
Program kept_program;
GrammarDescriptor kept_grammar{};
bool kept = false;
CompiledParser kept_parser = nullptr;  // the kept table's compiled parser, if it has one
Program scratch_program;

// TVECT writes by the engine's own elements. A write at count 0 lands in the first
// byte; a failed one has set it to 0xFD.
bool put_byte(Parse& p, uint8_t value) {
  const bool first = p.tvect.count == 0;
  const bool ok = p.tvect.put_byte(value);
  if (first || !ok) note_first_byte(p);
  return ok;
}

bool put_word(Parse& p, uint16_t value) {
  const bool first = p.tvect.count == 0;
  const bool ok = p.tvect.put_word(value);
  if (first || !ok) note_first_byte(p);
  return ok;
}

uint8_t char_at(const Parse& p, uint32_t index) {
  return index < p.text_length ? p.text[index] : 0;
}

uint16_t skip_blanks(const Parse& p, uint16_t position) {
  while (char_at(p, position) == kBlank) ++position;
  return position;
}

uint16_t word_at(const Parse& p, std::size_t at) {
  return static_cast<uint16_t>(p.table[at] | p.table[at + 1] << 8);
}

Op op_at(const Parse& p, std::size_t at) { return static_cast<Op>(p.table[at]); }

}  // namespace

void abort_parse(Parse& p, uint8_t reason) {
  p.tvect.count = 0;
  if (p.tvect.capacity > 0) p.tvect.bytes[p.tvect.count++] = reason;
  p.aborted = true;
}

namespace {

// The size of the element at `at` and the scans from it: from the byte code on the
// plain engine, from the program on the memo engine.
template <bool kMemo>
bool size_of(Parse& p, std::size_t at, std::size_t* size) {
  if constexpr (!kMemo) return element_size(p.table, at, size);
  const Step& s = p.program->step(at);
  *size = s.size;
  return s.size != 0;
}

template <bool kMemo>
bool scan(Parse& p, Scan scan, std::size_t at, std::size_t* found) {
  if constexpr (!kMemo) return make_scan(p.table, scan, at, found);
  const Step& s = p.program->step(at);
  const uint16_t stop = scan == Scan::kAfterFailure ? s.on_failure : s.level_end;
  *found = stop;
  return stop != kNoStop;
}

// The next non-blank character, 0 at the end of the text.
uint8_t next_char(const Parse& p) { return char_at(p, skip_blanks(p, p.position)); }

// Whether an activation or an alternative that the program can reject (`rejects`,
// `depth`, `starts`), about to start with `budget`, fails at once without effect
// because the next character cannot start it (memo engine only). The activations of
// its first elements would have been entered down to the budget the program gives, and
// the memo learns that depth as if they had run.
template <class Rejectable>
bool rejected(Parse& p, const Rejectable& r, int budget) {
  if (!r.rejects || budget - r.depth <= kBudgetFloor) return false;
  if (p.program->can_start(r, next_char(p))) return false;
  p.lowest_budget = std::min(p.lowest_budget, budget - r.depth);
  return true;
}

// The same for the alternative whose first element is at `at`; a keyword's second
// character is tested as well.
bool alternative_rejected(Parse& p, std::size_t at, int budget) {
  const Alternative& a = p.program->alternative(at);
  if (!a.rejects || budget - a.depth <= kBudgetFloor) return false;
  const uint16_t start = skip_blanks(p, p.position);
  if (p.program->can_start(a, char_at(p, start)) &&
      (a.second == 0 || fold_upper(char_at(p, start + 1u)) == a.second)) {
    return false;
  }
  p.lowest_budget = std::min(p.lowest_budget, budget - a.depth);
  return true;
}

template <bool kMemo>
bool run_activation_in(Parse& p, std::size_t first, bool group_body, int budget,
                       std::size_t* after);

// Every activation starts here. On the memo engine one that cannot start is failed at
// once, and one that nests goes through the memo.
template <bool kMemo>
bool activate(Parse& p, std::size_t first, bool group_body, int budget, std::size_t* after) {
  if constexpr (kMemo) {
    const Entry& e = p.program->entry(first, group_body);
    if (rejected(p, e, budget)) return false;
    if (e.nests) return activate_with_memo(p, first, group_body, budget, after);
    p.lowest_budget = std::min(p.lowest_budget, budget);
  }
  return run_activation_in<kMemo>(p, first, group_body, budget, after);
}

}  // namespace

bool run_number(Parse& p) {
  uint32_t value = 0;
  const uint8_t* end = nullptr;
  if (!CDA32(p.text + p.position, &value, &end)) return false;
  const std::ptrdiff_t taken = end - p.text;
  if (taken < p.position || taken > p.text_length) return false;
  if (!put_byte(p, static_cast<uint8_t>(Token::NUMBER)) ||
      !put_word(p, static_cast<uint16_t>(value & 0xFFFF)) ||
      !put_word(p, static_cast<uint16_t>(value >> 16))) {
    return false;
  }
  p.position = static_cast<uint16_t>(taken);
  return true;
}

namespace {

bool is_delimiter(std::span<const uint8_t> delimiters, uint8_t ch) {
  for (uint8_t d : delimiters) {
    if (d == ch) return true;
  }
  return false;
}

}  // namespace

bool run_text(Parse& p, std::size_t at) {
  const std::span<const uint8_t> delimiters = p.table.subspan(at + 2, p.table[at + 1]);
  if (!put_byte(p, static_cast<uint8_t>(Token::TEXT))) return false;
  const uint16_t length_at = p.tvect.count;
  if (!put_byte(p, 0)) return false;
  uint16_t position = p.position;
  std::size_t copied = 0;
  while (copied < kMaxTextToken) {
    uint8_t ch = char_at(p, position);
    if (ch == 0) break;
    if (ch == kBackquote) {
      ++position;  // the backquote is taken, not copied
      ch = char_at(p, position);
      if (ch == 0) break;
    } else if (is_delimiter(delimiters, ch)) {
      break;
    }
    if (!put_byte(p, ch)) return false;
    ++position;
    ++copied;
  }
  p.tvect.bytes[length_at] = static_cast<uint8_t>(copied);
  p.position = position;
  return true;
}

namespace {

bool run_keyword(Parse& p, std::size_t at) {
  const std::size_t n = p.table[at + 1];
  const uint16_t start = skip_blanks(p, p.position);
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t ch = char_at(p, start + static_cast<uint32_t>(i));
    if (ch == 0 || fold_upper(ch) != fold_upper(p.table[at + 2 + i])) return false;
  }
  const std::size_t m_at = at + 2 + n;
  const std::size_t m = p.table[m_at];
  if (m > 0) {
    if (!put_byte(p, static_cast<uint8_t>(Token::KEYWORD)) ||
        !put_byte(p, static_cast<uint8_t>(m))) {
      return false;
    }
    for (std::size_t i = 0; i < m; ++i) {
      if (!put_word(p, word_at(p, m_at + 1 + 2 * i))) return false;
    }
  }
  p.position = static_cast<uint16_t>(start + n);
  return true;
}

// Calls the hook (the one the descriptor's far pointer names) with the element; adopts its position
// and token count on success. An absent hook fails the element.
bool run_hook(Parse& p, std::size_t at, std::size_t size, ActionHook hook) {
  if (hook == nullptr) return false;
  ActionCall call{p.table.subspan(at, size), p.text, p.text_length, p.position, p.tvect};
  const bool ok = hook(call);
  if (p.program != nullptr) note_hook_writes(p, p.tvect.count, call.tvect.count);
  if (!ok) return false;  // an overflow it met is already in the first byte
  p.position = call.position;
  p.tvect.count = call.tvect.count;
  return true;
}

}  // namespace

bool run_name(Parse& p, std::size_t at, std::size_t size) {
  const uint16_t before = p.tvect.count;
  if (!put_byte(p, static_cast<uint8_t>(Token::NAME))) return false;
  if (run_hook(p, at, size, p.name_hook)) return true;
  p.tvect.count = before;  // the kind byte is taken back
  return false;
}

namespace {

bool run_eol(Parse& p) {
  const uint16_t position = skip_blanks(p, p.position);
  if (char_at(p, position) != 0) return false;
  p.position = position;
  return true;
}

// How an executed element left its activation.
enum class Result {
  kFailed,
  kContinue,         // succeeded; go on at *next
  kEndsAlternative,  // END, FINISH, or ALT reached with the alternative complete
  kEndGroup,         // ENDGROUP reached in sequence
};

template <bool kMemo>
Result execute(Parse& p, std::size_t at, bool* clean, int budget, std::size_t* next) {
  ++p.elements;
  std::size_t size = 0;
  if (!size_of<kMemo>(p, at, &size)) return Result::kFailed;  // invalid: fails
  *next = at + size;
  switch (op_at(p, at)) {
    case Op::END:
    case Op::FINISH:
      return Result::kEndsAlternative;
    case Op::ALT:
      if (*clean) return Result::kEndsAlternative;
      *clean = true;
      return Result::kContinue;
    case Op::ENDGROUP:
      return Result::kEndGroup;
    case Op::NUMBER:
      return run_number(p) ? Result::kContinue : Result::kFailed;
    case Op::TEXT:
      return run_text(p, at) ? Result::kContinue : Result::kFailed;
    case Op::NAME:
      return run_name(p, at, size) ? Result::kContinue : Result::kFailed;
    case Op::KEYWORD:
      return run_keyword(p, at) ? Result::kContinue : Result::kFailed;
    case Op::ACTION:
      return run_hook(p, at, size, p.grammar_hook) ? Result::kContinue : Result::kFailed;
    case Op::EOL:
      return run_eol(p) ? Result::kContinue : Result::kFailed;
    case Op::CALL: {
      std::size_t unused = 0;
      return activate<kMemo>(p, word_at(p, at + 1), false, budget - kCallCost, &unused)
                 ? Result::kContinue
                 : Result::kFailed;
    }
    case Op::GROUP:
      // On success the body reports the element after its ENDGROUP; after an ACCEPT
      // inside it the accept flag ends the enclosing activation before *next is used.
      return activate<kMemo>(p, at + 1, true, budget - kGroupCost, next) ? Result::kContinue
                                                                         : Result::kFailed;
    case Op::GFAIL:
      abort_parse(p, kFailGfail);
      return Result::kFailed;
    case Op::ACCEPT:
      p.accepted = true;
      return Result::kContinue;
    case Op::NEVER:
    case Op::FAIL:
      return Result::kFailed;
    case Op::NOP:
    case Op::NOTE:
    case Op::TRACE_ON:
    case Op::TRACE_OFF:
      return Result::kContinue;
  }
  return Result::kFailed;
}

// The outcome depends only on (first, group_body, position, token count, budget) and
// the table, text and capacity, which is what the memo keys on (memo_replay.cc).
template <bool kMemo>
bool run_activation_in(Parse& p, std::size_t first, bool group_body, int budget,
                       std::size_t* after) {
  const uint16_t start_position = p.position;
  const uint16_t start_count = p.tvect.count;
  const auto fail = [&] {
    p.position = start_position;
    p.tvect.count = start_count;
    return false;
  };
  const auto abort_bad_table = [&] {
    abort_parse(p, kFailBadTable);
    return fail();
  };
  if (budget <= kBudgetFloor) {
    abort_parse(p, kFailBudget);
    return fail();
  }
  uint16_t restore_position = start_position;
  uint16_t restore_count = start_count;
  bool clean = true;
  uint16_t iterations = 0;
  std::size_t at = first;
  // On the memo engine an alternative whose first element the next character cannot
  // start fails without running that element; the element would have left nothing, and
  // the furthest position already stands at the restore point.
  bool alternative_starts = kMemo;
  for (;;) {
    if (p.position > p.furthest) p.furthest = p.position;
    std::size_t next = 0;
    const Result result = alternative_starts && alternative_rejected(p, at, budget)
                              ? Result::kFailed
                              : execute<kMemo>(p, at, &clean, budget, &next);
    alternative_starts = false;
    std::size_t endgroup = 0;
    switch (result) {
      case Result::kFailed: {
        clean = false;
        std::size_t found = 0;
        if (!scan<kMemo>(p, Scan::kAfterFailure, at, &found)) return fail();
        const Op op = op_at(p, found);
        if (op == Op::ALT) {
          p.position = restore_position;
          p.tvect.count = restore_count;
          at = found;
          if (kMemo && found + 1 < p.table.size()) {
            // What the ALT would do: after an abort the activation fails; otherwise the
            // next alternative starts after it, clean.
            if (p.aborted) return fail();
            clean = true;
            at = found + 1;
            alternative_starts = true;
          }
          continue;
        }
        if (op == Op::END || !group_body) return fail();
        if ((iterations & 0xFF) < p.table[found + kEndgroupMin]) return fail();
        p.position = restore_position;
        p.tvect.count = restore_count;
        *after = found + kEndgroupSize;
        return true;
      }
      case Result::kEndsAlternative: {
        if (!scan<kMemo>(p, Scan::kLevelEnd, at, &endgroup)) return abort_bad_table();
        const bool is_end = op_at(p, endgroup) == Op::END;
        if (is_end != !group_body) return abort_bad_table();  // unbalanced group
        if (is_end) return true;
        break;  // an iteration is complete
      }
      case Result::kContinue:
        if (p.aborted) return fail();
        if (p.accepted) return true;
        if (next >= p.table.size()) return abort_bad_table();
        at = next;
        continue;
      case Result::kEndGroup:
        if (p.aborted) return fail();
        if (p.accepted) return true;
        if (!group_body) return abort_bad_table();
        endgroup = at;
        break;
    }
    // The iteration step.
    ++iterations;
    if ((iterations & 0xFF) < p.table[endgroup + kEndgroupMax]) {
      restore_position = p.position;
      restore_count = p.tvect.count;
      clean = true;
      at = first;
      alternative_starts = kMemo;
      continue;
    }
    *after = endgroup + kEndgroupSize;
    return true;
  }
}

}  // namespace

// Every write to the first TVECT byte is counted, so that an activation knows whether
// it changed the byte that carries the statement head or a failure reason.
void note_first_byte(Parse& p) {
  if (p.tvect.capacity > 0) ++p.first_byte_writes;
}

bool run_activation(Parse& p, std::size_t first, bool group_body, int budget, std::size_t* after) {
  return run_activation_in<true>(p, first, group_body, budget, after);
}

namespace {

bool same_grammar(const GrammarDescriptor& a, const GrammarDescriptor& b) {
  return a.nodes == b.nodes && a.node_size == b.node_size && a.name_action == b.name_action &&
         a.grammar_action == b.grammar_action;
}

// The program the memo engine runs the grammar with, or nullptr when the table is too
// large to have one (the plain engine then runs it).
Program* program_for(const GrammarDescriptor& grammar) {
  if (grammar.node_size > kProgramOffsets) return nullptr;
  if (kept && same_grammar(grammar, kept_grammar)) return &kept_program;
  scratch_program.start(std::span<const uint8_t>(grammar.nodes, grammar.node_size),
                        resolve_action_hook(grammar.grammar_action));
  return &scratch_program;
}

}  // namespace

bool PARSE_STATEMENT(const uint8_t* asciiz_text, uint8_t* tvect, uint16_t capacity,
                     const GrammarDescriptor& grammar, uint16_t start_node, uint16_t* result) {
  const std::size_t length = strnlen(reinterpret_cast<const char*>(asciiz_text), kMaxTextScan);
  Program* program = engine_choice != ParseEngine::kPlain ? program_for(grammar) : nullptr;
  // The compiled parser reads the text up to its NUL without bounds of its own.
  const CompiledParser compiled =
      engine_choice == ParseEngine::kCompiled && program == &kept_program && length < kMaxTextScan
          ? kept_parser
          : nullptr;
  const auto start = [&] {
    Parse fresh{.text = asciiz_text,
                .text_length = static_cast<uint16_t>(length),
                .table = std::span<const uint8_t>(grammar.nodes, grammar.node_size),
                .grammar = &grammar,
                .tvect = TvectWriter{tvect, capacity, 0},
                .name_hook = resolve_action_hook(grammar.name_action),
                .grammar_hook = resolve_action_hook(grammar.grammar_action),
                .memo = program != nullptr ? &memo_store : nullptr,
                .program = program,
                .compiled_budget_floor = compiled_budget_floor,
                .compiled_calls_left = kCompiledLineCalls};
    if (fresh.memo != nullptr) fresh.memo->start_line();
    // A failure that writes nothing must not report a reason left by an earlier line.
    if (capacity > 0) tvect[0] = kFailSyntax;
    return fresh;
  };
  Parse p = start();
  bool success = false;
  const bool ran_compiled = compiled != nullptr && compiled(p, start_node, &success);
  // The compiled parser does not follow the furthest position, which only a failure
  // reports: a line that it fails is parsed again from the start on the memo engine,
  // which gives the same result and the furthest position with it.
  if (!ran_compiled || !success) {
    if (ran_compiled) p = start();
    std::size_t unused = 0;
    // The start activation is the one activation that cannot recur.
    success = p.program != nullptr
                  ? run_activation_in<true>(p, start_node, false, kBudgetStart, &unused)
                  : run_activation_in<false>(p, start_node, false, kBudgetStart, &unused);
  }
  counts_of_last_parse.elements = p.elements;
  counts_of_last_parse.memo = p.memo != nullptr;
  counts_of_last_parse.compiled = ran_compiled;
  counts_of_last_parse.memo_stats = p.memo != nullptr ? p.memo->stats() : MemoStats{};
  if (success) {
    *result = p.tvect.count;
    return true;
  }
  if (capacity > 0 && tvect[0] < kFailReasonFloor) tvect[0] = kFailSyntax;
  *result = p.furthest;
  return false;
}

void keep_table_program(const GrammarDescriptor& grammar) {
  if (grammar.node_size > kProgramOffsets) return;
  if (!kept || !same_grammar(grammar, kept_grammar)) kept_parser = nullptr;
  kept_grammar = grammar;
  kept = true;
  kept_program.start(std::span<const uint8_t>(grammar.nodes, grammar.node_size),
                     resolve_action_hook(grammar.grammar_action));
}

void keep_compiled_parser(const GrammarDescriptor& grammar, CompiledParser parser) {
  if (kept && same_grammar(grammar, kept_grammar)) kept_parser = parser;
}

void set_parse_engine(ParseEngine engine) { engine_choice = engine; }

ParseEngine parse_engine() { return engine_choice; }

void set_parse_memo(bool on) { engine_choice = on ? ParseEngine::kCompiled : ParseEngine::kPlain; }

bool parse_memo() { return engine_choice != ParseEngine::kPlain; }

void set_compiled_call_limit(uint32_t activations) {
  compiled_budget_floor = budget_floor_of(activations);
}

void set_parse_memo_limits(std::size_t outcomes, std::size_t token_bytes) {
  memo_store.set_limits(outcomes, token_bytes);
}

ParseCounts last_parse_counts() { return counts_of_last_parse; }
