// Walking the grammar byte code: stepping over an element (a GROUP as a whole) and the
// two scans the engine makes from an element. The plain engine makes them at every
// step; the memo engine's program (program.h) makes each once per element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "grammar/table_format.h"

// The element after the one at `at`, a GROUP stepped over as a whole (to the element
// after its matching ENDGROUP). False when it cannot be stepped over: an END, an
// undecodable element, a group that an END closes, or a next element outside the area.
[[nodiscard]] inline bool step_over(std::span<const uint8_t> table, std::size_t at,
                                    std::size_t* next) {
  std::size_t depth = 0;
  do {
    std::size_t size = 0;
    if (!element_size(table, at, &size)) return false;
    const auto op = static_cast<Op>(table[at]);
    if (op == Op::END) return false;
    if (op == Op::GROUP) ++depth;
    if (op == Op::ENDGROUP && depth > 0) --depth;
    at += size;
  } while (depth > 0);
  if (at >= table.size()) return false;
  *next = at;
  return true;
}

// From `at`, the first END or ENDGROUP at this level (or ALT, when stop_at_alt),
// stepping over nested groups as a whole. False when the scan cannot step on.
[[nodiscard]] inline bool scan_level(std::span<const uint8_t> table, std::size_t at,
                                     bool stop_at_alt, std::size_t* found) {
  for (;;) {
    std::size_t size = 0;
    if (!element_size(table, at, &size)) return false;
    const auto op = static_cast<Op>(table[at]);
    if (op == Op::END || op == Op::ENDGROUP || (stop_at_alt && op == Op::ALT)) {
      *found = at;
      return true;
    }
    if (!step_over(table, at, &at)) return false;
  }
}

// The two scans from an element: after it failed (to the next ALT, ENDGROUP or END at
// its level), and after it completed its alternative (to the ENDGROUP or END of its
// level).
enum class Scan : uint8_t { kAfterFailure, kLevelEnd };

[[nodiscard]] inline bool make_scan(std::span<const uint8_t> table, Scan scan, std::size_t at,
                                    std::size_t* found) {
  if (scan == Scan::kLevelEnd) return scan_level(table, at, false, found);
  std::size_t next = 0;
  return step_over(table, at, &next) && scan_level(table, next, true, found);
}
