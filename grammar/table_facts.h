// Facts that the memo engine learns about a grammar table's offsets as it meets them,
// kept from line to line while the table stays the same: where a scan from an element
// stops, and whether an activation nests. The engine works the facts out (engine.cc);
// this keeps them and checks, before a stop is used, that the bytes it was learnt from
// are still those of the table, so that a new table at the same address is noticed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// Whether an activation entered at an offset holds a CALL or a GROUP before its END
// or ENDGROUP.
enum class Shape : uint8_t { kNotLearnt, kFlat, kNesting };

// Offsets below this are kept; a larger table simply gets no facts.
inline constexpr std::size_t kFactOffsets = 0xFFFD;
// Bytes compared at a time against the copy, once per line for each block a stop uses.
inline constexpr std::size_t kFactBlock = 128;

class TableFacts {
 public:
  // Called at the start of every line, with the line's table. False when the table
  // is too large to keep facts for.
  bool start_line(std::span<const uint8_t> table) {
    if (table.size() > kFactOffsets) return false;
    table_ = table;
    if (++line_ == 0) new_line_count();
    if (table.data() != learnt_from_ || table.size() != learnt_size_) learn_table();
    return true;
  }

  // The stop of the scan from the element at `at`, when learnt from the bytes that the
  // table still has. The engine scans from an element after it failed, or after it
  // completed its alternative (END, FINISH, ALT); no element does both, so an offset
  // has one stop.
  [[nodiscard]] bool stop(std::size_t at, std::size_t* found) {
    if (at >= table_.size()) return false;
    const uint16_t fact = stops_[at];
    if (fact == 0) return false;
    const std::size_t stop_at = fact - 1u;
    for (std::size_t block = at / kFactBlock; block <= stop_at / kFactBlock; ++block) {
      if (checked_[block] != line_ && !block_holds(block)) return false;
    }
    *found = stop_at;
    return true;
  }
  void learn_stop(std::size_t at, std::size_t found);

  // Shapes need no check: a wrong one would only decide whether an outcome is recorded.
  [[nodiscard]] Shape shape(std::size_t first) const {
    return first < table_.size() ? shapes_[first] : Shape::kNotLearnt;
  }
  void learn_shape(std::size_t first, Shape shape);

 private:
  void learn_table();
  void new_line_count();
  bool block_holds(std::size_t block);

  // Stops are kept as offset + 1, 0 when not learnt.
  std::array<uint16_t, kFactOffsets> stops_{};
  std::array<Shape, kFactOffsets> shapes_{};
  std::array<uint8_t, kFactOffsets> copy_{};  // the table the facts were learnt from
  std::array<uint32_t, kFactOffsets / kFactBlock + 1> checked_{};  // line of the last compare
  std::span<const uint8_t> table_;
  const uint8_t* learnt_from_ = nullptr;
  std::size_t learnt_size_ = 0;
  uint32_t line_ = 0;
};
