// Per-line suppression: a "*" comment line "* taviq-check: disable=TQ101,TQ205"
// silences those codes on the line right after it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "checker/checker.h"

namespace checker {

class Suppressions {
 public:
  // Reads a comment line of the file's line `line`; a disable comment silences its
  // codes on line + 1. Gives the words of the list that are no code.
  std::vector<std::string> read_comment(std::span<const uint8_t> asciiz_line, uint32_t line);

  // The findings without the silenced ones, in their order.
  std::vector<Finding> apply(std::vector<Finding> findings) const;

 private:
  // Line -> bit i set when code i is silenced there.
  std::unordered_map<uint32_t, uint32_t> silenced_;
};

}  // namespace checker
