// The findings core on its own: the line reader, code lookup and each code's
// documented example.
#include "checker/checker.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "checker/language_docs.h"
#include "checker/source_reader.h"

namespace {

std::span<const uint8_t> bytes_of(const std::string& text) {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Each line the reader gives as "physical:text", pieces of a cut line included.
std::string read_all(const std::string& source) {
  checker::MemoryInput input(bytes_of(source));
  checker::SourceReader reader(input);
  std::array<uint8_t, checker::kReaderLineChars + 1> text{};
  checker::ReaderLine where;
  std::string lines;
  while (reader.next(text, &where)) {
    lines += std::to_string(where.physical) + ":" + reinterpret_cast<const char*>(text.data());
    if (where.lone_lf) lines += "(lf)";
    lines += "|";
  }
  return lines;
}

TEST(SourceReader, EachLineEndEndsOneLine) {
  struct Case {
    const char* name;
    std::string source;
    std::string want;
  };
  const Case cases[] = {
      {"cr", "A\rB\r", "1:A|2:B|"},
      {"cr lf", "A\r\nB\r\n", "1:A|2:B|"},
      {"lf", "A\nB\n", "1:A(lf)|2:B(lf)|"},
      {"lf cr is one end", "A\n\rB", "1:A|2:B|"},
      {"an lf beside a cr is ignored on both sides", "A\n\r\nB", "1:A|2:B|"},
      {"an lf inside a line beside its cr", "AB\n\rC\r", "1:AB|2:C|"},
      {"empty lines", "\r\n\r\n\n", "1:|2:|3:(lf)|"},
      {"last line without end", "A\r\nB", "1:A|2:B|"},
      {"ctrl-z ends the text",
       "A\r\nB\x1a"
       "C\r\n",
       "1:A|2:B|"},
      {"ctrl-z at a line start",
       "A\r\n\x1a"
       "B",
       "1:A|"},
      {"tabs to stops of 8", "ab\tc\r", "1:ab      c|"},
      {"empty file", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_all(c.source), c.want);
  }
}

TEST(SourceReader, LongLinesAreCutAt256AsTaviqReadsThem) {
  const std::string long_line(300, 'x');
  EXPECT_EQ(read_all(long_line + "\r\nB\r\n"),
            "1:" + long_line.substr(0, 256) + "|1:" + long_line.substr(256) + "|2:B|");
  // Exactly 256 characters: the line end starts an empty piece, as in taviq.
  EXPECT_EQ(read_all(std::string(256, 'y') + "\r\n"), "1:" + std::string(256, 'y') + "|1:|");
}

TEST(SourceReader, ColumnsCountFileBytes) {
  const std::string source = "A\r\n\tN1 =\t+\r\n";
  checker::MemoryInput input(bytes_of(source));
  checker::SourceReader reader(input);
  std::array<uint8_t, checker::kReaderLineChars + 1> text{};
  checker::ReaderLine where;
  ASSERT_TRUE(reader.next(text, &where));
  ASSERT_TRUE(reader.next(text, &where));
  EXPECT_EQ(where.line_offset, 3u);
  EXPECT_EQ(checker::file_column(reader.line(), where, 0), 1u);   // the tab
  EXPECT_EQ(checker::file_column(reader.line(), where, 7), 1u);   // inside it
  EXPECT_EQ(checker::file_column(reader.line(), where, 8), 2u);   // N
  EXPECT_EQ(checker::file_column(reader.line(), where, 16), 7u);  // +
  EXPECT_EQ(checker::file_column(reader.line(), where, 17), 8u);  // past the end
}

TEST(Codes, IdsAndSeveritiesParse) {
  EXPECT_EQ(checker::parse_code("TQ101"), checker::Code::TQ101);
  EXPECT_EQ(checker::parse_code("tq901"), checker::Code::TQ901);
  EXPECT_EQ(checker::parse_code("TQ10"), std::nullopt);
  EXPECT_EQ(checker::parse_severity("warning"), checker::Severity::kWarning);
  EXPECT_EQ(checker::parse_severity("Warning"), std::nullopt);
}

// The docs show each example with what taviq-check says; it must say this code.
TEST(Codes, EachExampleGivesItsCode) {
  for (const checker::CodeInfo& info : checker::kCodes) {
    if (info.example == nullptr) continue;
    SCOPED_TRACE(info.id);
    const std::string script = checker::example_script(info);
    const checker::CheckResult result = checker::check_script(bytes_of(script));
    bool found = false;
    for (const checker::Finding& finding : result.findings)
      found = found || finding.code == info.code;
    EXPECT_TRUE(found);
  }
}

TEST(CheckScript, ARunLeavesNothingForTheNext) {
  const std::string first = "DO\r\nL1:\r\nGOTO L2\r\n";
  const std::string second = "L2:\r\nGOTO L1\r\n";
  (void)checker::check_script(bytes_of(first));
  const checker::CheckResult result = checker::check_script(bytes_of(second));
  ASSERT_EQ(result.findings.size(), 1u);
  EXPECT_EQ(result.findings[0].code, checker::Code::TQ201);
  EXPECT_EQ(result.findings[0].at.line, 2u);
}

TEST(CheckScript, LineTextGivesTheLineWithoutItsEnd) {
  const std::string source = "A\r\nBC\nD";
  const checker::CheckResult result = checker::check_script(bytes_of(source));
  EXPECT_EQ(checker::line_text(bytes_of(source), result, 2), "BC");
  EXPECT_EQ(checker::line_text(bytes_of(source), result, 3), "D");
  EXPECT_EQ(checker::line_text(bytes_of(source), result, 4), "");
}

}  // namespace

namespace {

// The reference is built from the grammar source: a source that lacks a form, or
// gives other counts of statements, is refused with the reason.
TEST(LanguageDocs, RefusesASourceThatLacksItsForms) {
  std::ostringstream out;
  std::string error;
  EXPECT_FALSE(checker::write_language_docs(out, "node line:\n    statement line-end\n", &error));
  EXPECT_EQ(error, "script.gram has no node line-end");
}

// A message of the finding table filled: each placeholder by its value, one without a
// value and a brace without its mate kept as written.
TEST(Codes, FillMessage) {
  struct Case {
    const char* form;
    const char* want;
  };
  const Case cases[] = {
      {"undefined label {label}", "undefined label \"X\""},
      {"{keyword} finds no open domain to close", "ENDIF finds no open domain to close"},
      {"{keyword}{label}", "ENDIF\"X\""},
      {"{unknown} stays", "{unknown} stays"},
      {"an open { alone", "an open { alone"},
      {"a close } alone", "a close } alone"},
      {"{}", "{}"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(checker::fill_message(c.form, {{"label", "\"X\""}, {"keyword", "ENDIF"}}), c.want);
  }
  EXPECT_EQ(checker::fill_message(nullptr, {}), "");
}

}  // namespace
