// Per-line suppression: a "*" comment line "* taviq-check: disable=TQ101,TQ205"
// (blanks allowed around "=") silences those codes on the line right after it.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "checker/checker.h"

namespace checker {

// What is wrong with a taviq-check comment: it is not "disable=" and a list of codes,
// or a word of its list is no code.
struct CommentFault {
  bool malformed = false;
  std::string code;  // the word that is no code
};

class Suppressions {
 public:
  // Reads a comment line of the file's line `line`; a disable comment silences its
  // codes on line + 1. Gives what is wrong with a taviq-check comment.
  std::vector<CommentFault> read_comment(std::span<const uint8_t> asciiz_line, uint32_t line);

  // The codes silenced on a line, bit i for code i.
  [[nodiscard]] uint32_t mask_of(uint32_t line) const;
  [[nodiscard]] bool silenced(const Finding& finding) const {
    return (mask_of(finding.at.line) & (1u << static_cast<uint32_t>(finding.code))) != 0;
  }
  // Forgets the lines before this one: a check keeps only those still to come.
  void forget_before(uint32_t line);

 private:
  std::map<uint32_t, uint32_t> silenced_;
};

}  // namespace checker
