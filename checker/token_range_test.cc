// Tests of the token ranges under a finding.
#include "checker/token_range.h"

#include <gtest/gtest.h>

namespace {

// Runs token_end_column over a table of lines and start columns, covering words, strings, single
// bytes, blanks and columns outside the line. Columns are 1-based and the result is the column
// after the token.
TEST(TokenRange, EndColumnOfEachKindOfToken) {
  struct Case {
    const char* what;
    const char* line;
    uint32_t column;
    uint32_t want;
  };
  for (const Case& c : {
           Case{"a keyword", "MESSAGE \"hi\"", 1, 8},
           Case{"a string", "MESSAGE \"hi\" x", 9, 13},
           Case{"an unclosed string", "MESSAGE \"hi", 9, 12},
           Case{"a variable", "N1 = N100 + 1", 6, 10},
           Case{"a label name with its colon left out", "START:", 1, 6},
           Case{"one operator", "N1 = 2", 4, 5},
           Case{"blanks, then the token after them", "MESAGE  \"typo\"", 7, 15},
           Case{"blanks to the end", "GOTO  ", 5, 7},
           Case{"the end of the line", "GOTO", 5, 5},
           Case{"beyond the end", "GOTO", 9, 9},
           Case{"the last byte", "N1 = 2", 6, 7},
           Case{"column 0, no place", "GOTO", 0, 0},
           Case{"an empty line", "", 1, 1},
       }) {
    SCOPED_TRACE(c.what);
    // For "MESAGE  \"typo\"" at column 7, two blanks are skipped, the string fills columns 9 to
    // 14, and the result is 15.
    EXPECT_EQ(checker::token_end_column(c.line, c.column), c.want);
  }
}

}  // namespace
