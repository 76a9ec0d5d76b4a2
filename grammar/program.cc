// Decoding of the program: each element's size and scans as the plain engine works them
// out (scan.h), and each activation's first-character set from what its alternatives'
// first elements can match.
#include "grammar/program.h"

#include <algorithm>

#include "grammar/scan.h"
#include "grammar/table_format.h"

namespace {

uint16_t word_at(std::span<const uint8_t> table, std::size_t at) {
  return static_cast<uint16_t>(table[at] | table[at + 1] << 8);
}

}  // namespace

void Program::start(std::span<const uint8_t> table, ActionHook grammar_hook) {
  table_ = table.size() <= kProgramOffsets ? table : table.first(0);
  grammar_hook_ = grammar_hook;
  sets_used_ = 0;
  if (++stamp_ == 0) {  // the stamp wrapped: stamp 1 of old would look current
    steps_.fill(Step{});
    nodes_.fill(Entry{});
    bodies_.fill(Entry{});
    alternatives_.fill(Alternative{});
    stamp_ = 1;
  }
}

// Makes an entry or alternative reject by `start`, when it does and the pool of sets has
// room (without, it simply runs).
template <class Rejectable>
void Program::keep_start(const Start& start, Rejectable* r) {
  if (!start.rejects || sets_used_ >= kSets) return;
  sets_[sets_used_] = start.set;
  r->starts = static_cast<uint16_t>(sets_used_++);
  r->depth = start.depth;
  r->rejects = true;
}

const Step& Program::decode(std::size_t at) {
  Step& s = steps_[at];
  s = Step{.stamp = stamp_, .on_failure = kNoStop, .level_end = kNoStop};
  s.op = table_[at];
  std::size_t size = 0;
  if (element_size(table_, at, &size)) s.size = static_cast<uint16_t>(size);
  std::size_t found = 0;
  if (make_scan(table_, Scan::kAfterFailure, at, &found))
    s.on_failure = static_cast<uint16_t>(found);
  if (make_scan(table_, Scan::kLevelEnd, at, &found)) s.level_end = static_cast<uint16_t>(found);
  return s;
}

// What the element at `at` needs of the next non-blank character to do anything but fail
// at once without effect. Elements that can succeed without reading a character, write
// before they read (EMIT, NAME's kind byte, TEXT), or end the parse are not rejected.
Program::Start Program::first_element(std::size_t at, int level) {
  Start start{true, 0, {}};
  const auto add = [&start](uint8_t ch) { start.set[ch >> 6] |= uint64_t{1} << (ch & 63); };
  const auto add_folded = [&](auto matches) {
    for (int ch = 0; ch < 256; ++ch) {
      if (matches(fold_upper(static_cast<uint8_t>(ch)))) add(static_cast<uint8_t>(ch));
    }
  };
  const Start any{false, 0, {}};
  const Step& s = step(at);
  if (s.size == 0) return start;  // fails when run
  switch (static_cast<Op>(s.op)) {
    case Op::NEVER:
    case Op::FAIL:
      return start;
    case Op::EOL:
      add(0);
      return start;
    case Op::NUMBER:  // blanks and signs are skipped, then a digit is needed
      add('+');
      add('-');
      for (uint8_t d = '0'; d <= '9'; ++d) add(d);
      return start;
    case Op::KEYWORD: {
      if (table_[at + 1] == 0) return any;
      const uint8_t first = fold_upper(table_[at + 2]);
      add_folded([first](uint8_t ch) { return ch != 0 && ch == first; });
      return start;
    }
    case Op::ACTION: {
      if (grammar_hook_ == nullptr) return start;  // an absent hook fails
      if (grammar_hook_ != GRAMMAR_ACTION) return any;
      const uint8_t n = table_[at + 1];
      if (n == 0) return start;
      const uint16_t selector = word_at(table_, at + 2);
      if (selector == kSkipWord || selector == kEmitWords) return any;
      if (selector != kCharRange || n < 2) return start;
      const auto low = static_cast<uint8_t>(word_at(table_, at + 4) & 0xFF);
      if (n == 2) {
        add_folded([low](uint8_t ch) { return ch == low; });
      } else {
        const auto high = static_cast<uint8_t>(word_at(table_, at + 6) & 0xFF);
        add_folded([low, high](uint8_t ch) { return low <= ch && ch <= high; });
      }
      return start;
    }
    case Op::CALL:
    case Op::GROUP: {
      const bool call = static_cast<Op>(s.op) == Op::CALL;
      const Entry& e = learn_entry(call ? word_at(table_, at + 1) : at + 1, !call, level + 1);
      if (!e.rejects) return any;
      start.depth = static_cast<uint16_t>(e.depth + (call ? kCallCost : kGroupCost));
      start.set = sets_[e.starts];
      return start;
    }
    default:
      return any;
  }
}

// Walks the alternatives of the activation as the engine would when each first element
// fails at once: from a failed element the scan leads to the next ALT (whose next element
// starts the next alternative), or to the ENDGROUP or END where the activation fails. An
// ENDGROUP that a group body with minimum 0 reaches succeeds instead, so such a body is
// not rejected.
const Entry& Program::learn_entry(std::size_t first, bool group_body, int level) {
  if (first >= table_.size()) return kNoEntry;
  Entry& e = (group_body ? bodies_ : nodes_)[first];
  if (e.stamp == stamp_) return e.busy ? kNoEntry : e;
  e = Entry{};
  e.stamp = stamp_;
  for (std::size_t at = first;;) {  // whether it nests, as the memo needs to know
    const Step& s = step(at);
    const auto op = static_cast<Op>(s.op);
    if (s.size == 0 || op == Op::CALL || op == Op::GROUP) {
      e.nests = true;
      break;
    }
    if (op == Op::END || op == Op::ENDGROUP) break;
    at += s.size;
  }
  if (level > kLevels) return e;
  e.busy = true;
  Start all{true, 0, {}};
  for (std::size_t at = first;;) {
    const Start start = first_element(at, level);
    if (!start.rejects) {
      all.rejects = false;
      break;
    }
    for (std::size_t i = 0; i < all.set.size(); ++i) all.set[i] |= start.set[i];
    all.depth = std::max(all.depth, start.depth);
    const uint16_t stop = step(at).on_failure;
    if (stop == kNoStop) break;  // the activation fails
    const auto op = static_cast<Op>(table_[stop]);
    if (op == Op::ALT) {
      // The ALT runs and the next alternative starts after it, unless the table ends there.
      if (std::size_t{stop} + 1 >= table_.size()) {
        all.rejects = false;
        break;
      }
      at = std::size_t{stop} + 1;
      continue;
    }
    if (op == Op::ENDGROUP && group_body && table_[stop + kEndgroupMin] == 0) all.rejects = false;
    break;
  }
  e.busy = false;
  keep_start(all, &e);
  return e;
}

const Alternative& Program::learn_alternative(std::size_t at) {
  Alternative& a = alternatives_[at];
  a = Alternative{};
  a.stamp = stamp_;
  keep_start(first_element(at, 0), &a);
  if (a.rejects && step(at).size != 0 && static_cast<Op>(table_[at]) == Op::KEYWORD &&
      table_[at + 1] >= 2) {
    a.second = fold_upper(table_[at + 3]);
  }
  return a;
}
