// Suppression comments: "taviq-check: disable=TQ101,TQ205" (blanks allowed around
// "=") on a "*" or ";" comment line silences those codes on the line right after it,
// at the end of a statement after ";" on that line itself; "taviq-check:
// disable-file=TQ205" in either place silences them in the whole file.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checker/checker.h"

namespace checker {

// What is wrong with a taviq-check comment: it is not "disable=" and a list of codes,
// or a word of its list is no code.
struct CommentFault {
  bool malformed = false;
  std::string code;       // the word that is no code
  uint16_t position = 0;  // where the directive or the word stands in the line (0-based)
};

class Suppressions {
 public:
  // Reads a comment line (NUL-terminated) of the file's line `line`; a disable
  // comment silences its codes on line + 1. Gives what is wrong with a taviq-check
  // comment.
  std::vector<CommentFault> read_comment(std::span<const uint8_t> asciiz_line, uint32_t line);

  // Reads a statement line for a directive in a trailing ";" comment (a ";" outside
  // quotes), which silences its codes on the line itself.
  std::vector<CommentFault> read_trailing(std::span<const uint8_t> asciiz_line, uint32_t line);

  // The codes silenced on a line, bit i for code i.
  [[nodiscard]] uint32_t mask_of(uint32_t line) const;
  [[nodiscard]] bool silenced(const Finding& finding) const {
    return (mask_of(finding.at.line) & (1u << static_cast<uint32_t>(finding.code))) != 0;
  }
  // Whether a disable-file= comment read so far silences the code.
  [[nodiscard]] bool silenced_in_file(Code code) const {
    return (whole_file_ & (1u << static_cast<uint32_t>(code))) != 0;
  }
  // Forgets the lines before this one: a check keeps only those still to come.
  void forget_before(uint32_t line);

 private:
  // Reads the directive at `from`, just after the comment's ';' or '*': disable=
  // silences `line`, disable-file= the file.
  std::vector<CommentFault> read_directive(std::string_view text, size_t from, uint64_t line);

  std::map<uint32_t, uint32_t> silenced_;
  uint32_t whole_file_ = 0;
};

}  // namespace checker
