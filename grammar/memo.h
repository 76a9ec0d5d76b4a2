// The activation memo of the parse engine: the outcome of a node or group-body
// activation of one line, keyed by what the outcome depends on, so that a recurring
// activation is replayed instead of run again. Fixed size; the engine decides what is
// recorded and how it is replayed (engine.cc).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// What an activation's outcome depends on within one line, the text, table and TVECT
// capacity being fixed for the line. The nesting budget is not part of the key: it only
// decides whether some activation aborts, so an outcome holds for every budget that
// leaves its deepest nested activation above the floor (MemoOutcome::depth).
struct MemoKey {
  uint32_t first;     // the node's first element, or the element after the GROUP
  uint16_t position;  // text position on entry
  uint16_t count;     // token count on entry
  bool group_body;
};

// Everything an activation that did not end the parse leaves behind, besides the tokens
// it appended. (After ACCEPT or an abort no activation starts, so those outcomes are
// never met again and are not recorded. The furthest position needs no record: a
// replayed activation's elements raised it when they ran.)
struct MemoOutcome {
  bool success;
  bool first_byte_written;  // it wrote the first TVECT byte (0xFD, a token at count 0)
  uint8_t first_byte;       // the first TVECT byte after it, when written
  uint16_t end_position;    // text position after it
  uint16_t end_count;       // token count after it
  uint16_t depth;           // budget units spent down to its deepest nested activation
  uint32_t after;           // a group body's element after its ENDGROUP
};

// Slots of the hash table, probes per lookup, bytes for recorded tokens, and entries of
// the filter of keys seen. Typical lines record no outcome or a few, the deepest nests
// a few hundred.
inline constexpr std::size_t kMemoSlots = std::size_t{1} << 12;
inline constexpr std::size_t kMemoProbes = 8;
inline constexpr std::size_t kMemoTokenBytes = std::size_t{1} << 17;
inline constexpr std::size_t kMemoSeenEntries = std::size_t{1} << 10;

// Counts for the current line, for tests and the benchmark.
struct MemoStats {
  uint32_t lookups = 0;
  uint32_t hits = 0;
  uint32_t stored = 0;       // outcomes recorded
  uint32_t token_bytes = 0;  // token bytes recorded
  uint32_t refused = 0;      // outcomes not recorded: no free slot, or no room for tokens
};

class ActivationMemo {
 public:
  // Forgets every outcome and every key seen (cheaply: a new generation) and the counts.
  void start_line() {
    if (++generation_ == 0) new_generation_count();
    if (++seen_line_ == 0) new_seen_count();
    stats_ = MemoStats{};
  }

  // Whether the key has been met before in this line; marks it as met. A key met once
  // only is not worth recording: most activations of a line never recur, and one that
  // does is recorded the second time. The answer may be yes for a new key (the filter
  // folds keys together), never no for a key met before in the line.
  [[nodiscard]] bool seen_before(const MemoKey& key) {
    const uint32_t mixed = key.first ^
                           (static_cast<uint32_t>(key.position) << 16 | key.count) << 1 ^
                           (key.group_body ? 1u : 0u);
    uint16_t& entry = seen_[(mixed * 0x9E3779B1u) >> 16 & (kMemoSeenEntries - 1)];
    if (entry == seen_line_) return true;
    entry = seen_line_;
    return false;
  }

  // The outcome recorded for `key` during this line, or nullptr; the tokens it
  // appended in *tokens.
  [[nodiscard]] const MemoOutcome* find(const MemoKey& key, std::span<const uint8_t>* tokens);

  // Records an outcome with the tokens the activation appended, in place of one
  // recorded for the same key. False, and nothing recorded, when the probed slots are
  // taken or the tokens do not fit; the engine then simply runs the activation again
  // when it recurs.
  bool store(const MemoKey& key, const MemoOutcome& outcome, std::span<const uint8_t> tokens);

  // Caps the outcomes and token bytes one line may record (at most the sizes above),
  // so that tests can make the memo run full.
  void set_limits(std::size_t outcomes, std::size_t token_bytes);

  [[nodiscard]] const MemoStats& stats() const { return stats_; }

 private:
  void new_generation_count();
  void new_seen_count();

  struct Slot {
    uint32_t generation;  // the slot holds an outcome of this line when it equals generation_
    MemoKey key;
    uint32_t tokens_at;  // offset in tokens_
    MemoOutcome outcome;
  };

  std::array<uint16_t, kMemoSeenEntries> seen_{};  // the seen_line_ of the last key met
  std::array<Slot, kMemoSlots> slots_{};
  std::array<uint8_t, kMemoTokenBytes> tokens_{};
  uint32_t generation_ = 0;
  uint16_t seen_line_ = 0;
  // The caps of set_limits, kept as how far they lie below the sizes, so that a memo
  // without caps is all zero bytes and the static one takes no room in the program file.
  std::size_t outcomes_below_ = 0;
  std::size_t token_bytes_below_ = 0;
  MemoStats stats_;
};
