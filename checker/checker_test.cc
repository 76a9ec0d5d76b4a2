// The findings core on its own: the line reader, code lookup and each code's
// documented example.
#include "checker/checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "checker/language_docs.h"
#include "checker/report.h"
#include "checker/source_reader.h"

namespace {

// The span points into the string's own storage and copies nothing, so the string must outlive it.
// A temporary passed inside a check_script call is fine: it lives until the whole expression ends.
std::span<const uint8_t> bytes_of(const std::string& text) {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Bytes handed out at most `step` at a time, failing after `fail_after` of them.
class StepInput : public checker::ByteInput {
 public:
  // Keeps a reference to the string, not a copy, so the caller's source must live as long as this
  // input. The defaults of step and fail_after stand for no limit and no failure.
  StepInput(const std::string& bytes, size_t step, size_t fail_after = SIZE_MAX)
      : bytes_(bytes), step_(step), fail_after_(fail_after) {}
  // Follows the three answers a ByteInput gives here: a positive count of bytes, 0 when the string
  // is used up, and -1 with a reason in *error.
  long read(std::span<uint8_t> into, std::string* error) override {
    // Must come before the count is taken. At the failing offset fail_after_ - at_ is 0, so the
    // read would otherwise return 0 and pass for a normal end of input.
    if (at_ >= fail_after_) {
      *error = "Input/output error";
      return -1;
    }
    // The smallest of four bounds: room in the buffer, the step, the bytes left and the bytes left
    // before the failure. Neither subtraction can wrap, since at_ grows only by counts already
    // held under both bounds. For 8 bytes, step 2 and a failure after 4, the reads give 2, 2, then
    // -1.
    const size_t count = std::min({into.size(), step_, bytes_.size() - at_, fail_after_ - at_});
    std::copy_n(bytes_.begin() + static_cast<long>(at_), count, into.begin());
    at_ += count;
    return static_cast<long>(count);
  }

 private:
  const std::string& bytes_;
  size_t step_;
  size_t fail_after_;
  // Bytes handed out so far, which is also the offset of the next read.
  size_t at_ = 0;
};

// Each line the reader gives as "physical:text", pieces of a cut line included, and
// "!reason" when it stopped early; the input read `step` bytes at a time.
std::string read_all(const std::string& source, size_t step = SIZE_MAX,
                     size_t fail_after = SIZE_MAX) {
  StepInput input(source, step, fail_after);
  checker::SourceReader reader(input);
  // One element more than the longest piece, for the zero that ends the text. The loop below reads
  // the buffer as a C string and depends on that zero.
  std::array<uint8_t, checker::kReaderLineChars + 1> text{};
  checker::ReaderLine where;
  std::string lines;
  while (reader.next(text, &where)) {
    lines += std::to_string(where.physical) + ":" + reinterpret_cast<const char*>(text.data());
    // Marks a line ended by an LF with no CR beside it, so that the cases can tell it from a line
    // with any other end.
    if (where.lone_lf) lines += "(lf)";
    lines += "|";
  }
  // The reason is asked for only once next() has returned false. Lines given before a failure stay
  // in the result, so a test sees both how far the reader came and why it stopped.
  if (!reader.error().empty()) lines += "!" + reader.error();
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
    // The same lines whatever the blocks the input comes in: a CR and its LF, an LF
    // and the CR after it, may lie in different blocks.
    for (const size_t step : {size_t{1}, size_t{2}, size_t{3}, SIZE_MAX}) {
      SCOPED_TRACE(step);
      EXPECT_EQ(read_all(c.source, step), c.want);
    }
  }
}

// A line of the file up to 1 MiB is read (in its 256-character pieces); one byte more
// and the reader stops, naming the line, whatever follows.
TEST(SourceReader, ALineLongerThanTheLimitIsRefused) {
  struct Case {
    const char* name;
    std::string source;
    // Only the end is compared, because the full text of such a line runs to more than a mebibyte.
    std::string tail;  // the end of what read_all gives
  };
  const std::string limit(checker::kMaxLineBytes, 'x');
  // The limit, 1048576, is 4096 times 256, so the remainder in the second case is 0 and its
  // expected tail is just "|". What that case really shows is that no "!" reason follows a line of
  // exactly the limit that has no line end. The last two cases go over by one and by two bytes,
  // and the number in the reason counts file lines, not pieces.
  const Case cases[] = {
      {"at the limit", limit + "\r\nB\r\n", "|2:B|"},
      {"at the limit, at the end", limit, std::string(checker::kMaxLineBytes % 256, 'x') + "|"},
      {"one byte more", limit + "x\r\nB\r\n", "!line 1 is longer than 1048576 bytes: not a script"},
      {"on the third line", "A\r\nB\n" + limit + "xy",
       "!line 3 is longer than 1048576 bytes: not a script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string lines = read_all(c.source, 65536);
    // Stops the test when the output is shorter than the tail. Without it the subtraction below
    // would wrap around and substr would throw.
    ASSERT_GE(lines.size(), c.tail.size());
    EXPECT_EQ(lines.substr(lines.size() - c.tail.size()), c.tail);
  }
  // The refused line gives no piece: the lines before it are all there is.
  EXPECT_EQ(read_all("A\r\n" + limit + "x"),
            "1:A|!line 2 is longer than 1048576 bytes: not a script");
}

TEST(SourceReader, AFailedReadStopsWithItsReason) {
  EXPECT_EQ(read_all("A\r\nBC\r\n", 2, 4), "1:A|!Input/output error");
  // A failure before the first byte gives the reason alone, which keeps it apart from an empty
  // file, where read_all gives an empty string.
  EXPECT_EQ(read_all("A\r\n", 1, 0), "!Input/output error");
}

TEST(SourceReader, EachLineKnowsWhereItStarts) {
  // By offset: A is at 0, its CR LF at 1 and 2, the lone LF at 3, BC at 4, its LF CR at 6 and 7,
  // the 300 x from 8 to 307, their CR at 308 and D at 309. These are the numbers expected after
  // each "@".
  const std::string source = "A\r\n\nBC\n\r" + std::string(300, 'x') + "\rD";
  // Blocks of 5 bytes end in the middle of lines, so an offset counted from the start of a block
  // instead of the file would show here.
  StepInput input(source, 5);
  checker::SourceReader reader(input);
  std::array<uint8_t, checker::kReaderLineChars + 1> text{};
  checker::ReaderLine where;
  std::string offsets;
  while (reader.next(text, &where)) {
    offsets += std::to_string(where.physical) + "@" + std::to_string(where.line_offset) + "+" +
               std::to_string(where.start) + " ";
  }
  EXPECT_EQ(offsets, "1@0+0 2@3+0 3@4+0 4@8+0 4@8+256 5@309+0 ");
}

TEST(SourceReader, LongLinesAreCutAt256AsTaviqReadsThem) {
  // 300 characters make a piece of 256 and one of 44. Both are numbered 1, and the line after them
  // is 2, so cutting a line does not disturb the count of lines.
  const std::string long_line(300, 'x');
  EXPECT_EQ(read_all(long_line + "\r\nB\r\n"),
            "1:" + long_line.substr(0, 256) + "|1:" + long_line.substr(256) + "|2:B|");
  // Exactly 256 characters: the line end starts an empty piece, as in taviq.
  EXPECT_EQ(read_all(std::string(256, 'y') + "\r\n"), "1:" + std::string(256, 'y') + "|1:|");
}

TEST(SourceReader, ColumnsCountFileBytes) {
  // The second line starts at offset 3 and holds the bytes tab, N, 1, blank, =, tab, +. With tabs
  // filled to stops of 8 its text has N at 8, = at 11 and + at 16.
  const std::string source = "A\r\n\tN1 =\t+\r\n";
  checker::MemoryInput input(bytes_of(source));
  checker::SourceReader reader(input);
  std::array<uint8_t, checker::kReaderLineChars + 1> text{};
  checker::ReaderLine where;
  // The first line is read only to get past it. reader.line() and where describe the line read
  // last, so the columns below must be asked for after the second call and before another.
  ASSERT_TRUE(reader.next(text, &where));
  ASSERT_TRUE(reader.next(text, &where));
  EXPECT_EQ(where.line_offset, 3u);
  // The last argument is a position in the text with tabs filled out; the answer is a column in
  // file bytes, counted from 1. Position 16 holds the +, the seventh byte of its line, hence 7.
  // Positions 0 to 7 all come from the one tab byte and give 1.
  EXPECT_EQ(checker::file_column(reader.line(), where, 0), 1u);   // the tab
  EXPECT_EQ(checker::file_column(reader.line(), where, 7), 1u);   // inside it
  EXPECT_EQ(checker::file_column(reader.line(), where, 8), 2u);   // N
  EXPECT_EQ(checker::file_column(reader.line(), where, 16), 7u);  // +
  EXPECT_EQ(checker::file_column(reader.line(), where, 17), 8u);  // past the end
}

TEST(Codes, IdsAndSeveritiesParse) {
  EXPECT_EQ(checker::parse_code("TQ101"), checker::Code::TQ101);
  EXPECT_EQ(checker::parse_code("tq901"), checker::Code::TQ901);
  // An id must match in full: the beginning of a known one is not enough.
  EXPECT_EQ(checker::parse_code("TQ10"), std::nullopt);
  EXPECT_EQ(checker::parse_severity("warning"), checker::Severity::kWarning);
  // Unlike ids, severity names are compared exactly, so a capital letter is enough to refuse one.
  EXPECT_EQ(checker::parse_severity("Warning"), std::nullopt);
}

// The docs show each example with what taviq-check says; it must say this code.
TEST(Codes, EachExampleGivesItsCode) {
  for (const checker::CodeInfo& info : checker::kCodes) {
    // A code may have no example. example_script would turn the null into a script of one empty
    // line, which says nothing about the code.
    if (info.example == nullptr) continue;
    SCOPED_TRACE(info.id);
    const std::string script = checker::example_script(info);
    const checker::CheckResult result = checker::check_script(bytes_of(script));
    bool found = false;
    // One match is enough, as an example may bring other findings with it: the one for TQ204 also
    // gives TQ203 and TQ205.
    for (const checker::Finding& finding : result.findings)
      found = found || finding.code == info.code;
    EXPECT_TRUE(found);
  }
}

TEST(CheckScript, ARunLeavesNothingForTheNext) {
  // Each part of this script would show if it survived into the second run. A remembered L1 would
  // hide the undefined label expected there, while a DO still open or a jump to L2 still waiting
  // could add findings or change them.
  const std::string first = "DO\r\nL1:\r\nGOTO L2\r\n";
  const std::string second = "L2:\r\nGOTO L1\r\n";
  (void)checker::check_script(bytes_of(first));
  const checker::CheckResult result = checker::check_script(bytes_of(second));
  // An assertion that ends the test, because the next lines index the first finding.
  ASSERT_EQ(result.findings.size(), 1u);
  EXPECT_EQ(result.findings[0].code, checker::Code::TQ201);
  EXPECT_EQ(result.findings[0].at.line, 2u);
}

// The gcc form of each code's example, as the docs page shows it.
const std::pair<const char*, std::string> kExampleFindings[] = {
    {"TQ101", "EXAMPLE.CMD:1:16: error: syntax error: unexpected 'world' [TQ101]\n"},
    {"TQ102",
     "EXAMPLE.CMD:1:9: error: option rejected: the grammar refuses this SET option (GFAIL "
     "encountered) [TQ102]\n"},
    {"TQ103",
     "EXAMPLE.CMD:1:39: error: statement nests too deeply for the parser (stack overflow) "
     "[TQ103]\n"},
    {"TQ104",
     "EXAMPLE.CMD:1:1: error: statement too long: its tokens overflow the 256-byte token vector, "
     "so the line is dropped (Unrecognized TVECT returned) [TQ104]\n"},
    {"TQ201",
     "EXAMPLE.CMD:1:7: warning: undefined label \"HELLO\" [TQ201]\n"
     "EXAMPLE.CMD:2:6: warning: undefined label \"HELLO\" [TQ201]\n"},
    {"TQ202",
     "EXAMPLE.CMD:3:1: warning: duplicate label \"START\": first defined on line 1 [TQ202]\n"
     "EXAMPLE.CMD:1:1: note: first definition\n"},
    {"TQ203",
     "EXAMPLE.CMD:2:1: warning: label \"AGAIN\" is inside the DO domain opened on line 1 [TQ203]\n"
     "EXAMPLE.CMD:1:1: note: the DO domain opens here\n"},
    {"TQ204",
     "EXAMPLE.CMD:1:6: warning: GOTO jumps into the WHILE domain opened on line 2: label "
     "\"INSIDE\" is defined inside it on line 3 [TQ204]\n"
     "EXAMPLE.CMD:3:1: note: label \"INSIDE\"\n"
     "EXAMPLE.CMD:2:1: note: the WHILE domain opens here\n"
     "EXAMPLE.CMD:2:1: warning: statement cannot be reached: no label stands between it and the "
     "transfer of control before it [TQ205]\n"
     "EXAMPLE.CMD:1:1: note: control leaves here\n"
     "EXAMPLE.CMD:3:1: warning: label \"INSIDE\" is inside the WHILE domain opened on line 2 "
     "[TQ203]\n"
     "EXAMPLE.CMD:2:1: note: the WHILE domain opens here\n"},
    {"TQ205",
     "EXAMPLE.CMD:2:1: warning: statement cannot be reached: no label stands between it and the "
     "transfer of control before it [TQ205]\n"
     "EXAMPLE.CMD:1:1: note: control leaves here\n"},
    {"TQ301",
     "EXAMPLE.CMD:1:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:3:1: warning: ENDWHILE does not close the innermost domain, the DO domain opened "
     "on line 1 (it closes with UNTIL) [TQ301]\n"
     "EXAMPLE.CMD:1:1: note: the DO domain opens here\n"},
    {"TQ302", "EXAMPLE.CMD:2:1: warning: ENDIF finds no open domain to close [TQ302]\n"},
    {"TQ303",
     "EXAMPLE.CMD:1:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:2:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:3:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:4:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:5:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:6:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:7:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:8:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:9:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:10:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:11:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:12:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:13:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:14:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:15:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:16:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:17:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:18:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:19:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:20:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"
     "EXAMPLE.CMD:21:1: warning: DO opens more than 20 nested domains [TQ303]\n"
     "EXAMPLE.CMD:21:1: warning: DO domain is never closed: UNTIL is missing [TQ304]\n"},
    {"TQ304", "EXAMPLE.CMD:1:1: warning: IF domain is never closed: ENDIF is missing [TQ304]\n"},
    {"TQ401",
     "EXAMPLE.CMD:1:6: error: variable S30 out of range: string variables are S0 to S29 [TQ401]\n"},
    {"TQ501",
     "EXAMPLE.CMD:1:28: warning: line ends with LF alone: the DOS host reads such a file as one "
     "line; convert it with sed -i 's/\\r*$/\\r/' EXAMPLE.CMD [TQ501]\n"},
    {"TQ502",
     "EXAMPLE.CMD:1:257: error: syntax error: the line ends here, cut at 256 characters [TQ101]\n"
     "EXAMPLE.CMD:1:257: note: line is longer than 256 characters: from here the DOS host reads a "
     "line of its own [TQ502]\n"
     "EXAMPLE.CMD:1:270: error: syntax error: unexpected '\"' [TQ101]\n"},
    {"TQ503", "EXAMPLE.CMD:1:1: warning: unknown code TQ999 in a taviq-check comment [TQ503]\n"},
};

// Each finding as "CODE@LINE:COLUMN".
std::string places(const checker::CheckResult& result) {
  // The findings keep the order the checker gave them, and each is followed by a blank, the last
  // one too. A result without findings is the empty string, which the cases below use to mean that
  // all was silenced.
  std::string text;
  for (const checker::Finding& finding : result.findings) {
    // The id is wrapped in a std::string because a plain character pointer and the "@" literal
    // cannot be added.
    text += std::string(checker::code_info(finding.code).id) + "@" +
            std::to_string(finding.at.line) + ":" + std::to_string(finding.at.column) + " ";
  }
  return text;
}

// A disable comment silences its codes on the next line only; blanks may stand around
// "=" and between the codes; a taviq-check comment that is not "disable=" and codes is
// reported where it stands, and silences nothing.
TEST(Suppression, DisableCommentsAndTheirFaults) {
  struct Case {
    const char* name;
    const char* comment;
    std::string want;  // with the comment on line 1 and "GOSUB NOWHERE" on line 2
  };
  // GOSUB and its blank take six columns, so NOWHERE starts at column 7. The blank at the end is
  // the one places() puts after each finding.
  const std::string jump = "TQ201@2:7 ";
  // A faulty comment counts for nothing as a whole: "disable=,TQ201" names a valid code after the
  // comma, yet TQ201 is still reported beside TQ503. For a comment that fills its line TQ503
  // stands at column 1. Without the colon the text is an ordinary comment, so it neither silences
  // nor is reported.
  const Case cases[] = {
      {"no comment", "* nothing here", jump},
      {"disable=", "* taviq-check: disable=TQ201", ""},
      {"blanks around =", "* taviq-check: disable = TQ201", ""},
      {"a blank before = only", "* taviq-check: disable =TQ201", ""},
      {"a blank after = only", "* taviq-check: disable= TQ201", ""},
      {"blanks everywhere", "  *   taviq-check:   disable   =   TQ201", ""},
      {"any case", "* TAVIQ-CHECK: DISABLE = tq201", ""},
      {"two codes, blanks at the comma", "* taviq-check: disable = TQ205 , TQ201", ""},
      {"another code", "* taviq-check: disable=TQ205", jump},
      {"an unknown code", "* taviq-check: disable=TQ999", "TQ503@1:1 " + jump},
      {"no =", "* taviq-check: disable TQ201", "TQ503@1:1 " + jump},
      {"no code", "* taviq-check: disable =", "TQ503@1:1 " + jump},
      {"a comma first", "* taviq-check: disable=,TQ201", "TQ503@1:1 " + jump},
      {"another word", "* taviq-check: enable=TQ201", "TQ503@1:1 " + jump},
      {"nothing after the colon", "* taviq-check:", "TQ503@1:1 " + jump},
      {"no colon: not a directive", "* taviq-check disable=TQ201", jump},
      {"a ; comment line", "; taviq-check: disable=TQ201", ""},
      {"a ; comment line with blanks", "  ;  taviq-check: disable = TQ201", ""},
      {"a malformed ; comment", "; taviq-check: disable TQ201", "TQ503@1:1 " + jump},
      {"disable-file= before", "* taviq-check: disable-file=TQ201", ""},
      {"disable-file= with blanks", "; taviq-check: disable-file = TQ201", ""},
      {"disable-file= of another code", "* taviq-check: disable-file=TQ205", jump},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = std::string(c.comment) + "\r\nGOSUB NOWHERE\r\n";
    EXPECT_EQ(places(checker::check_script(bytes_of(script))), c.want);
  }
  // A file-wide comment silences the findings before it too, and the end-of-file
  // listings; a trailing comment silences its own line only, and a ';' in quotes
  // begins no comment.
  struct Later {
    const char* name;
    const char* script;
    std::string want;
  };
  // The elements name their type, Later, because the loop deduces the type of the braced list from
  // them. In the case of a trailing unknown code the finding points at the code itself: the ; is
  // at column 15, "disable=" starts at 30 and TQ999 at 38.
  for (const Later& c : {
           Later{"disable-file= after", "GOSUB NOWHERE\r\n* taviq-check: disable-file=TQ201\r\n",
                 ""},
           Later{"disable-file= after an open domain",
                 "DO\r\n; taviq-check: disable-file=TQ304\r\n", ""},
           Later{"a trailing comment", "GOSUB NOWHERE ; taviq-check: disable=TQ201\r\n", ""},
           Later{"a trailing comment, the next line",
                 "GOSUB NOWHERE ; taviq-check: disable=TQ201\r\nGOSUB NOWHERE\r\n", "TQ201@2:7 "},
           Later{"a trailing unknown code", "GOSUB NOWHERE ; taviq-check: disable=TQ999\r\n",
                 "TQ201@1:7 TQ503@1:38 "},
           Later{"a ; in quotes", "MESSAGE \"; taviq-check: disable=TQ201\"\r\nGOSUB NOWHERE\r\n",
                 "TQ201@2:7 "},
       }) {
    SCOPED_TRACE(c.name);
    // bytes_of makes a temporary string from the character pointer here. It lasts to the end of
    // the statement, long enough for the check and for places().
    EXPECT_EQ(places(checker::check_script(bytes_of(c.script))), c.want);
  }
  // The line after the next is not silenced.
  EXPECT_EQ(places(checker::check_script(
                bytes_of("* taviq-check: disable = TQ201\r\n\r\nGOSUB NOWHERE\r\n"))),
            "TQ201@3:7 ");
  // No jump follows the comment, so the malformed comment is the only thing to report and its
  // message can be read from the first finding.
  const checker::CheckResult malformed =
      checker::check_script(bytes_of("* taviq-check: disable TQ201\r\n"));
  ASSERT_EQ(malformed.findings.size(), 1u);
  EXPECT_EQ(malformed.findings[0].message,
            "malformed taviq-check comment: write \"disable=\" and the codes, as in \"* "
            "taviq-check: disable=TQ201,TQ205\"");
}

// What each finding says and where, for the cases that only the docs page showed
// before: the example of every code, the column of a variable written in
// hexadecimal, and a file name that must be quoted in the advice of TQ501.
TEST(CheckScript, FindingsSayExactlyThis) {
  struct Case {
    const char* name;
    const char* file;
    std::string script;
    std::string want;  // the gcc form
  };
  // A vector, because the examples of the codes are added below. N0x0100 is hexadecimal for 256,
  // above the limit of 99, and the message gives it in decimal. In the file names, a leading -
  // makes the advice quote the name, and a single quote is written by closing the quotes, adding
  // \' and opening them again.
  std::vector<Case> cases = {
      {"a hexadecimal variable number", "V.CMD", "N1 = N0x0100\r\n",
       "V.CMD:1:6: error: variable N256 out of range: numeric variables are N0 to N99 [TQ401]\n"},
      {"a name that starts with -", "-LF.CMD", "MESSAGE \"hi\"\n",
       "-LF.CMD:1:13: warning: line ends with LF alone: the DOS host reads such a file as one "
       "line; convert it with sed -i 's/\\r*$/\\r/' '-LF.CMD' [TQ501]\n"},
      {"a name with a quote", "it's.CMD", "A:\n",
       "it's.CMD:1:3: warning: line ends with LF alone: the DOS host reads such a file as one "
       "line; convert it with sed -i 's/\\r*$/\\r/' 'it'\\''s.CMD' [TQ501]\n"},
  };
  // A newline in the name would break the finding over two lines, so it is printed as \n and the
  // escape byte as \033. The advice then needs the shell's $'...' form, which turns these escapes
  // back into the real bytes.
  cases.push_back({"a name with a newline and a quote", "a\nb's\x1b", "A:\n",
                   "a\\nb's\\033:1:3: warning: line ends with LF alone: the DOS host reads such a "
                   "file as one line; convert it with sed -i 's/\\r*$/\\r/' $'a\\nb\\'s\\033' "
                   "[TQ501]\n"});
  // The loop runs over kExampleFindings, not over kCodes, so a code gets its exact text checked
  // here only when it has an entry there. Each key must be an id that parse_code knows, since its
  // result is used without a test.
  for (const auto& [code, want] : kExampleFindings) {
    const checker::CodeInfo& info = checker::code_info(*checker::parse_code(code));
    cases.push_back({info.id, "EXAMPLE.CMD", checker::example_script(info), want});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    checker::FileReport file;
    file.name = c.file;
    // Copied into the report first, so that the check below and the report work on the same bytes.
    file.source.assign(c.script.begin(), c.script.end());
    checker::CheckOptions options;
    // The checker and the report both get the name, as the expected text can hold it twice: in
    // front of the line number and in the advice of TQ501.
    options.display_name = c.file;
    file.result = checker::check_script(file.source, options);
    checker::StringOut said;
    checker::write_gcc(said, file, checker::GccStyle{});
    EXPECT_EQ(said.text(), c.want);
  }
}

TEST(CheckScript, LineTextGivesTheLineWithoutItsEnd) {
  const std::string source = "A\r\nBC\nD";
  // line_text takes the source and the result together, so the result must come from a check of
  // these same bytes.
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
  // The source defines a node named line, which refers to line-end, but has no node line-end of
  // its own. The call returns false and the reason names the node that was looked for.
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
  // The quotes around X belong to the value given below; filling adds none. "{}" is a placeholder
  // with an empty name, for which no value is given, so it stays like "{unknown}".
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
  // A null form counts as an empty message.
  EXPECT_EQ(checker::fill_message(nullptr, {}), "");
}

}  // namespace
