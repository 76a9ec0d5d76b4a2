// Table facts: learnt stops and shapes per offset, a copy of the table they came from,
// and per block of the table the line in which it was last found equal to the copy.
#include "grammar/table_facts.h"

#include <algorithm>
#include <cstring>

// The line count wrapped: a block stamped in the old line 1 would look checked.
void TableFacts::new_line_count() {
  checked_.fill(0);
  line_ = 1;
}

// Forgets everything and takes the current table as the one facts are learnt from.
void TableFacts::learn_table() {
  const std::size_t size = table_.size();
  std::copy(table_.begin(), table_.end(), copy_.begin());
  std::fill_n(stops_.begin(), size, uint16_t{0});
  std::fill_n(shapes_.begin(), size, Shape::kNotLearnt);
  std::fill_n(checked_.begin(), size / kFactBlock + 1, line_);
  learnt_from_ = table_.data();
  learnt_size_ = size;
}

// Whether a block of the table has the bytes of the copy, compared once per line; when
// not, the facts are forgotten.
bool TableFacts::block_holds(std::size_t block) {
  const std::size_t start = block * kFactBlock;
  const std::size_t length = std::min(kFactBlock, table_.size() - start);
  if (std::memcmp(table_.data() + start, copy_.data() + start, length) != 0) {
    learn_table();
    return false;
  }
  checked_[block] = line_;
  return true;
}

void TableFacts::learn_stop(std::size_t at, std::size_t found) {
  if (at >= table_.size() || found >= table_.size() || found < at) return;
  stops_[at] = static_cast<uint16_t>(found + 1);
}

void TableFacts::learn_shape(std::size_t first, Shape shape) {
  if (first < table_.size()) shapes_[first] = shape;
}
