// Diagnostics and the run summary, byte for byte, on a captured console.
#include "compiler/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "checks/checks.h"
#include "compiler/state.h"
#include "library/host_fake.h"
#include "library/utility.h"

namespace {

// Every test starts from reset compiler and checks state and compares what lands in fake_.out. The
// members exist before SetUp runs, so the resets already have the fake host in place.
class MessagesTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_compiler_state();
    reset_checks();
  }
  // Zero-fills first, so a short text leaves nothing of a longer one before it: "MESS ..." follows
  // the 256 L's in the first test. The length is not checked, so the text must fit line_buffer.
  void set_line(const std::string& text) {
    line_buffer.fill(0);
    std::memcpy(line_buffer.data(), text.data(), text.size());
  }

  // Declared before use_, which holds on to it: members are built in this order and destroyed in
  // reverse, so the fake outlives its use as host.
  FakeHost fake_;
  ScopedHost use_{fake_};
};

TEST_F(MessagesTest, MessageCarriesPrefixEchoAndCaretInTheLoop) {
  struct Case {
    const char* name;
    LinePrefix prefix_state;
    uint16_t line;
    std::string text;
    uint16_t caret;
    std::string want;
  };
  // With 256 characters, column 255 is the last one and 256 the first beyond it, which puts the
  // two cases on either side of the limit for the caret line.
  const std::string long_text(256, 'L');
  // The line number is right-aligned in five places, so 7 gets four blanks more than 65535. Caret
  // column 12 means twelve blanks before the '^', one past the end of "SET ALARM XX". A '$' ends
  // the message but not the echo, and outside the loop neither prefix, echo nor caret appears.
  const Case cases[] = {
      {"caret at column 12", LinePrefix::kInLoop, 7, "SET ALARM XX", 12,
       "Line     7: Syntax error\r\nSET ALARM XX\r\n            ^\r\n"},
      {"caret at column 0", LinePrefix::kInLoop, 123, "GOTO", 0,
       "Line   123: Syntax error\r\nGOTO\r\n^\r\n"},
      {"caret at column 255", LinePrefix::kInLoop, 1, long_text, 255,
       "Line     1: Syntax error\r\n" + long_text + "\r\n" + std::string(255, ' ') + "^\r\n"},
      {"beyond the last character", LinePrefix::kInLoop, 2, long_text, 256,
       "Line     2: Syntax error\r\n" + long_text + "\r\n"},
      {"dollars echoed whole", LinePrefix::kInLoop, 3, "MESS \"$5 $\"$", 5,
       "Line     3: Syntax error\r\nMESS \"$5 $\"$\r\n     ^\r\n"},
      {"empty line", LinePrefix::kInLoop, 65535, "", 0, "Line 65535: Syntax error\r\n\r\n^\r\n"},
      {"before the loop", LinePrefix::kBeforeLoop, 4, "X", 0, "Syntax error\r\n"},
      {"after the loop", LinePrefix::kAfterLoop, 4, "X", 0, "Syntax error\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The captured output accumulates, so it is emptied before each case.
    fake_.out.clear();
    line_prefix_state = c.prefix_state;
    run_counters.lines = c.line;
    set_line(c.text);
    REPORT_MESSAGE("Syntax error\r\n$", c.caret);
    EXPECT_EQ(fake_.out, c.want);
  }
}

TEST_F(MessagesTest, ReportsCountWhatTheyReport) {
  line_prefix_state = LinePrefix::kInLoop;
  run_counters.lines = 9;
  set_line("  LOOP:");
  REPORT_WARNING("WARNING: Duplicate label\r\n$");
  EXPECT_EQ(fake_.out, "Line     9: WARNING: Duplicate label\r\n  LOOP:\r\n^\r\n");
  EXPECT_EQ(run_counters.warnings, 1);

  fake_.out.clear();
  // One below the wrap, so that the single report that follows takes the counter to 0.
  run_counters.syntax_errors = 65535;
  REPORT_SYNTAX_ERROR("Invalid variable number\r\n$", 2);
  EXPECT_EQ(fake_.out, "Line     9: Invalid variable number\r\n  LOOP:\r\n  ^\r\n");
  EXPECT_EQ(run_counters.syntax_errors, 0);  // 16 bits, wrapping
  // Still the 1 from the warning above, since the counters are not reset in between: a syntax
  // error leaves the warning count alone.
  EXPECT_EQ(run_counters.warnings, 1);
}

// The checks' findings in taviq's text: warnings and the syntax error carry the
// prefix and a caret at column 0, the overlap's "Current domain" line does not; the
// end-of-run listings print as they are, and only the undefined label counts.
TEST_F(MessagesTest, FindingsInTheirClassicText) {
  Finding overlap{FindingKind::kOverlappedDomain};
  overlap.in_domain = true;
  // The type and the number both show up in the second line of the output, as "DO starting:
  // 2".
  overlap.domain = DomainEntry{DomainType::DO, 2};
  Finding invalid{FindingKind::kInvalidVariableNumber};
  Finding undefined{FindingKind::kUndefinedLabel};
  // A label is eight bytes filled with blanks, and the filling is printed too: the expected text
  // has four blanks after LOOP.
  undefined.label = LabelName{'L', 'O', 'O', 'P', ' ', ' ', ' ', ' '};
  Finding incomplete{FindingKind::kIncompleteDomain};
  incomplete.domain = DomainEntry{DomainType::ELSE, 7};
  struct Case {
    const char* name;
    Finding finding;
    LinePrefix prefix;
    const char* want;
    uint16_t warnings;
    uint16_t syntax_errors;
  };
  const Case cases[] = {
      {"overlap", overlap, LinePrefix::kInLoop,
       "Line     4: WARNING: Overlapped domain\r\n  ENDW\r\n^\r\n"
       ".......  Current domain is DO starting:     2\r\n",
       1, 0},
      {"invalid variable", invalid, LinePrefix::kInLoop,
       "Line     4: Invalid variable number\r\n  ENDW\r\n^\r\n", 0, 1},
      {"undefined label", undefined, LinePrefix::kAfterLoop,
       "WARNING: Undefined label: LOOP    \r\n", 1, 0},
      {"incomplete domain", incomplete, LinePrefix::kAfterLoop,
       "WARNING: Incomplete IF/ELSE domain starting:     7\r\n", 0, 0},
      {"event", Finding{FindingKind::kLabelDefined}, LinePrefix::kInLoop, "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.out.clear();
    // Fresh counters make the expected counts those of one finding alone. The line number is part
    // of the same struct, so it has to be set after this, or the prefix would show 0 instead of 4.
    run_counters = RunCounters{};
    run_counters.lines = 4;
    set_line("  ENDW");
    line_prefix_state = c.prefix;
    // Goes through the sink rather than calling REPORT_FINDING, so the hand-over is covered as
    // well.
    classic_findings().found(c.finding);
    EXPECT_EQ(fake_.out, c.want);
    EXPECT_EQ(run_counters.warnings, c.warnings);
    EXPECT_EQ(run_counters.syntax_errors, c.syntax_errors);
  }
}

TEST_F(MessagesTest, ReasonLineByFirstTvectByte) {
  struct Case {
    uint8_t byte;
    const char* want;
  };
  // The first five bytes have a text of their own. 0xFB lies just below the lowest of the high
  // codes, and like 0x01 and 0x80 it falls to the unknown reason.
  const Case cases[] = {
      {0x00, "General parse failure (syntax)\r\n"},
      {0xFF, "Stack overflow\r\n"},
      {0xFE, "GFAIL encountered\r\n"},
      {0xFD, "TVECT would overflow\r\n"},
      {0xFC, "Grammar table is invalid\r\n"},
      {0xFB, "Unknown reason for parse failure\r\n"},
      {0x01, "Unknown reason for parse failure\r\n"},
      {0x80, "Unknown reason for parse failure\r\n"},
  };
  // Set to the loop state on purpose: the expected lines have no prefix, echo or caret even so,
  // unlike those of REPORT_MESSAGE.
  line_prefix_state = LinePrefix::kInLoop;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    fake_.out.clear();
    tvect.bytes[0] = c.byte;
    PARSE_FAILURE_REASON();
    EXPECT_EQ(fake_.out, c.want);
  }
  // Neither counter can be negative, so a sum of 0 means that both are 0 after all eight reasons.
  EXPECT_EQ(run_counters.syntax_errors + run_counters.warnings, 0);
}

TEST_F(MessagesTest, EndOfRunChecksEndTheLinePrefix) {
  line_prefix_state = LinePrefix::kInLoop;
  // The call itself moves the prefix state on from the loop, so listings printed at the end carry
  // no line number.
  END_OF_RUN_CHECKS();
  EXPECT_EQ(line_prefix_state, LinePrefix::kAfterLoop);
  EXPECT_EQ(fake_.out, "\r\n");  // nothing to list after an empty run
}

TEST_F(MessagesTest, SummaryOfAnEmptyRun) {
  // Stamps the start from the fake's initial clock. The expected 1:02:03 up to 13:02:03 relies on
  // that clock starting at noon; the 40 in the last field does not show.
  TIMESTAMP(&start_time);
  fake_.time = DosTime{13, 2, 3, 40};
  RUN_SUMMARY();
  EXPECT_EQ(fake_.out,
            "\r\n"
            "Total input lines:          0\r\n"
            "Total input statements:     0\r\n"
            "Total input labels:         0\r\n"
            "Total input comments:       0\r\n"
            "Total syntax errors:        0\r\n"
            "Total semantic warnings:    0\r\n"
            "\r\n"
            "Execution time:  1:02:03\r\n");
}

// From 23:59:00 to 0:01:30 is one minute up to midnight and a minute and a half after it, hence
// 0:02:30. The start must be stamped between the two clock settings.
TEST_F(MessagesTest, SummaryWithSizesAcrossMidnight) {
  fake_.time = DosTime{23, 59, 0, 0};
  TIMESTAMP(&start_time);
  fake_.time = DosTime{0, 1, 30, 0};
  // The initializer order is not the printed order: the third value, 7, is the comments and the
  // fourth, 0, the labels, while the summary lists labels first.
  run_counters = RunCounters{12345, 65535, 7, 0, 1, 100};
  output_file.open = 0xFF;  // also when the file was deleted at the end
  input_file_size = 345;
  // More than 16 bits can hold, so the size must be kept and printed wider than the counters.
  output_file_size = 1234567;
  RUN_SUMMARY();
  EXPECT_EQ(fake_.out,
            "\r\n"
            "Total input lines:      12345\r\n"
            "Total input statements: 65535\r\n"
            "Total input labels:         0\r\n"
            "Total input comments:       7\r\n"
            "Total syntax errors:        1\r\n"
            "Total semantic warnings:  100\r\n"
            "\r\n"
            "Input file size:          345\r\n"
            "Output file size:     1234567\r\n"
            "\r\n"
            "Execution time:  0:02:30\r\n");
}

}  // namespace
