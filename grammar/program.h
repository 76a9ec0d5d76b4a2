// The memo engine's program: the grammar table decoded element by element the first
// time the engine meets an offset, so that no size or scan is worked out twice, and for
// each activation entry whether it nests and which next characters can start it at
// all. The byte code stays the format; a program only caches what follows from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "grammar/actions.h"

// Tables up to this size get a program; a larger one is run by the plain engine.
inline constexpr std::size_t kProgramOffsets = 0xFFFF;
// A scan that cannot step on (offsets are below kProgramOffsets, so none is this).
inline constexpr uint16_t kNoStop = 0xFFFF;

// One element as the engine steps through it. All zero until decoded, so that the
// program's arrays take no room in the program file; decoding sets every field.
struct Step {
  uint32_t stamp = 0;       // decoded for this stamp of the program
  uint16_t size = 0;        // operands included; 0: the element cannot be decoded
  uint16_t on_failure = 0;  // the next ALT, ENDGROUP or END at its level, or kNoStop
  uint16_t level_end = 0;   // the ENDGROUP or END of its level, or kNoStop
  uint8_t op = 0;
};

// What an activation entered at an offset (a node, or a group body) does with its
// first elements. When `rejects` is set, the activation fails, leaving no token, no
// written byte and the position where it was, whenever the next non-blank character is
// not one of `starts` and its budget stays above the floor after `depth` more units.
// Then it need not run: every alternative's first element would fail at once.
struct Entry {
  uint32_t stamp = 0;
  bool busy = false;     // being worked out (a left recursion meets itself)
  bool nests = false;    // a CALL or GROUP comes before its END or ENDGROUP
  bool rejects = false;  // the first-character test applies
  uint16_t depth = 0;    // budget units down to its first elements' deepest activation
  uint16_t starts = 0;   // index of the character set in the program's pool
};

// What the first element of an alternative needs: when `rejects` is set, it fails at
// once without effect whenever the next non-blank character is not one of `starts` and
// the budget stays above the floor after `depth` more units, so it need not run.
// A KEYWORD of two or more characters also needs its second character next: `second`,
// in upper case (0 when there is no such test).
struct Alternative {
  uint32_t stamp = 0;
  bool rejects = false;
  uint8_t second = 0;
  uint16_t depth = 0;
  uint16_t starts = 0;
};

class Program {
 public:
  // Follows `table` from now on, forgetting all it had decoded (the next stamp).
  // `grammar_hook` is the hook that ACTION elements call (nullptr: none).
  void start(std::span<const uint8_t> table, ActionHook grammar_hook);

  [[nodiscard]] std::span<const uint8_t> table() const { return table_; }

  // The element at `at` (any offset; beyond the table it cannot be decoded).
  [[nodiscard]] const Step& step(std::size_t at) {
    if (at >= table_.size()) return kBeyond;
    const Step& s = steps_[at];
    return s.stamp == stamp_ ? s : decode(at);
  }

  // The activation entered at `first` as a node or as a group body.
  [[nodiscard]] const Entry& entry(std::size_t first, bool group_body) {
    if (first >= table_.size()) return kNoEntry;
    const Entry& e = (group_body ? bodies_ : nodes_)[first];
    return e.stamp == stamp_ && !e.busy ? e : learn_entry(first, group_body, 0);
  }

  // The alternative whose first element is at `at`.
  [[nodiscard]] const Alternative& alternative(std::size_t at) {
    if (at >= table_.size()) return kNoAlternative;
    const Alternative& a = alternatives_[at];
    return a.stamp == stamp_ ? a : learn_alternative(at);
  }

  // Whether `ch`, the next non-blank character (0 at the end of the text), is in the
  // entry's or the alternative's set.
  [[nodiscard]] bool can_start(const Entry& e, uint8_t ch) const { return in_set(e.starts, ch); }
  [[nodiscard]] bool can_start(const Alternative& a, uint8_t ch) const {
    return in_set(a.starts, ch);
  }

 private:
  using CharSet = std::array<uint64_t, 4>;
  struct Start {  // what the first element of an alternative needs
    bool rejects;
    uint16_t depth;
    CharSet set;
  };

  [[nodiscard]] bool in_set(uint16_t set, uint8_t ch) const {
    return (sets_[set][ch >> 6] >> (ch & 63) & 1) != 0;
  }
  const Step& decode(std::size_t at);
  const Alternative& learn_alternative(std::size_t at);
  const Entry& learn_entry(std::size_t first, bool group_body, int level);
  Start first_element(std::size_t at, int level);
  template <class Rejectable>
  void keep_start(const Start& start, Rejectable* r);

  static constexpr Step kBeyond{.on_failure = kNoStop, .level_end = kNoStop};
  static constexpr Entry kNoEntry{};
  static constexpr Alternative kNoAlternative{};
  static constexpr std::size_t kSets = 4096;
  static constexpr int kLevels = 48;  // entries worked out within one another

  std::span<const uint8_t> table_;
  ActionHook grammar_hook_ = nullptr;
  uint32_t stamp_ = 0;
  std::size_t sets_used_ = 0;
  std::array<Step, kProgramOffsets> steps_{};
  std::array<Entry, kProgramOffsets> nodes_{};
  std::array<Entry, kProgramOffsets> bodies_{};
  std::array<Alternative, kProgramOffsets> alternatives_{};
  std::array<CharSet, kSets> sets_{};
};
