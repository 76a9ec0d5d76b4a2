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

// The two scans the engine makes from an element: after it failed (to the next ALT,
// ENDGROUP or END at its level) and after it completed its alternative (to the ENDGROUP
// or END of its level).
enum class Scan : uint8_t { kAfterFailure, kLevelEnd };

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
  bool start_line(std::span<const uint8_t> table);

  // The stop of the scan from `at`, when learnt from the same bytes as the table has.
  [[nodiscard]] bool stop(Scan scan, std::size_t at, std::size_t* found) {
    if (at >= table_.size()) return false;
    const uint16_t fact = stops_[static_cast<std::size_t>(scan)][at];
    if (fact == 0) return false;
    const std::size_t stop_at = fact - 1u;
    for (std::size_t block = at / kFactBlock; block <= stop_at / kFactBlock; ++block) {
      if (checked_[block] != line_ && !block_holds(block)) return false;
    }
    *found = stop_at;
    return true;
  }
  void learn_stop(Scan scan, std::size_t at, std::size_t found);

  // Shapes need no check: a wrong one would only decide whether an outcome is recorded.
  [[nodiscard]] Shape shape(std::size_t first) const {
    return first < table_.size() ? shapes_[first] : Shape::kNotLearnt;
  }
  void learn_shape(std::size_t first, Shape shape);

 private:
  void learn_table();
  bool block_holds(std::size_t block);

  // Stops are kept as offset + 1, 0 when not learnt.
  std::array<std::array<uint16_t, kFactOffsets>, 2> stops_{};
  std::array<Shape, kFactOffsets> shapes_{};
  std::array<uint8_t, kFactOffsets> copy_{};  // the table the facts were learnt from
  std::array<uint32_t, kFactOffsets / kFactBlock + 1> checked_{};  // line of the last compare
  std::span<const uint8_t> table_;
  const uint8_t* learnt_from_ = nullptr;
  std::size_t learnt_size_ = 0;
  uint32_t line_ = 0;
};
