#include "lsp/text.h"

#include <gtest/gtest.h>

namespace lsp {
namespace {

TEST(LineIndex, CrCrLfAndLfEachEndALine) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  for (const Case& c : {Case{"", {""}}, Case{"A", {"A"}}, Case{"A\r\nB", {"A", "B"}},
                        Case{"A\rB\nC\r\n", {"A", "B", "C", ""}},
                        Case{"\n\r\n\r", {"", "", "", ""}}, Case{"A\n\rB", {"A", "", "B"}}}) {
    SCOPED_TRACE(c.text);
    const LineIndex index(c.text);
    std::vector<std::string> got;
    for (size_t i = 0; i < index.count(); ++i) got.emplace_back(index.line(c.text, i));
    EXPECT_EQ(got, c.lines);
  }
}

TEST(Utf16, ColumnsCountUnitsAndBadBytesOneEach) {
  struct Case {
    std::string line;
    size_t byte;
    uint32_t unit;
  };
  const std::string e_acute = "\xC3\xA9";       // one unit, two bytes
  const std::string euro = "\xE2\x82\xAC";      // one unit, three bytes
  const std::string clef = "\xF0\x9D\x84\x9E";  // two units, four bytes
  for (const Case& c : {Case{"GOTO X", 5, 5}, Case{e_acute + "X", 2, 1}, Case{euro + "X", 3, 1},
                        Case{clef + "X", 4, 2}, Case{"\xFF\x80X", 2, 2}, Case{"\xC3X", 1, 1},
                        Case{"\xE0\x80\x80X", 3, 3} /* overlong: three single bytes */,
                        Case{"\xED\xA0\x80X", 3, 3} /* a surrogate */, Case{"AB", 9, 2}}) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(utf16_column(c.line, c.byte), c.unit);
    EXPECT_EQ(byte_column(c.line, c.unit), std::min(c.byte, c.line.size()));
  }
  // A column inside a surrogate pair or past the end falls back.
  EXPECT_EQ(byte_column(clef + "X", 1), 0u);
  EXPECT_EQ(byte_column("AB", 40), 2u);
}

TEST(ApplyEdit, ReplacesRangesAndClampsOutOfRangePositions) {
  std::string text = "IF SUCCESS\r\nGOTO A\r\nENDI\r\n";
  apply_edit(&text, {1, 5}, {1, 6}, "LOOP");
  EXPECT_EQ(text, "IF SUCCESS\r\nGOTO LOOP\r\nENDI\r\n");
  apply_edit(&text, {0, 99}, {1, 0}, "\n");  // the CR LF becomes LF
  EXPECT_EQ(text, "IF SUCCESS\nGOTO LOOP\r\nENDI\r\n");
  apply_edit(&text, {50, 0}, {60, 0}, "X:");  // past the last line: appended
  EXPECT_EQ(text, "IF SUCCESS\nGOTO LOOP\r\nENDI\r\nX:");
  apply_edit(&text, {1, 9}, {1, 2}, "!");  // an end before the start inserts
  EXPECT_EQ(text, "IF SUCCESS\nGOTO LOOP!\r\nENDI\r\nX:");
  const LineIndex index(text);
  EXPECT_EQ(position_of(text, index, text.size()).line, 3u);
  EXPECT_EQ(offset_of(text, index, position_of(text, index, 14)), 14u);
}

}  // namespace
}  // namespace lsp
