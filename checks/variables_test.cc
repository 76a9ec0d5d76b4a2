/*
 * Checks the variable walk and the usage report on hand-built token vectors and usage tables. The
 * walk tests load a TVECT into line_, run CHECK_VARIABLES, then compare the finding text kept by
 * sink_ and the marks left in the tables. The report tests mark the tables, mostly by hand, and
 * compare the printed lines exactly. The tables are globals shared by both halves, so a test
 * relies on the fixture's reset, and the loops that look at marks call reset_checks() again for
 * each case.
 */
#include <initializer_list>
#include <string>

#include "checks/test_support.h"
#include "grammar/statements.h"

namespace {

constexpr uint16_t kNumeric = 0;
constexpr uint16_t kString = 1;
constexpr uint16_t kDynamic = 2;

// Compared whole, CR LF included; the '$' that ends a message is not copied by the sink.
const char kInvalid[] = "Invalid variable number\r\n";
const char kUnrecognized[] = "Unrecognized TVECT variable\r\n";

using Variables = ChecksTest;

TEST_F(Variables, NumberRanges) {
  struct Case {
    const char* what;
    uint16_t kind;
    uint32_t number;
    const char* want;
  };
  // Each bank is tried at its last valid number and one past it. 65536 and -1 have a nonzero high
  // word, so they fail as malformed before the range check. Kind 0x0100 has a low byte of 0 and
  // would pass for N if only that byte were read.
  const Case cases[] = {
      {"N99", kNumeric, 99, ""},
      {"N100", kNumeric, 100, kInvalid},
      {"S29", kString, 29, ""},
      {"S30", kString, 30, kInvalid},
      {"V99", kDynamic, 99, ""},
      {"V100", kDynamic, 100, kInvalid},
      {"N65535", kNumeric, 65535, kInvalid},
      {"N65536", kNumeric, 65536, kUnrecognized},
      {"N-1", kNumeric, 0xFFFFFFFF, kUnrecognized},
      {"kind 3", 3, 1, kUnrecognized},
      {"kind 0x0100", 0x0100, 1, kUnrecognized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_checks();
    // A new sink is needed because take_output() clears the text but not the counts tested below.
    sink_ = TextSink{};
    // The line is a view of one static buffer that the next load overwrites, so it must be checked
    // before another is built.
    at_line(1,
            tvect_of().head(kNumericAssign).variable(c.kind, c.number).keyword(0xFFF5).number(1));
    CHECK_VARIABLES(line_, sink_);
    EXPECT_EQ(take_output(), c.want);
    const bool invalid = std::string(c.want) == kInvalid;
    const bool unrecognized = std::string(c.want) == kUnrecognized;
    EXPECT_EQ(sink_.syntax_errors, invalid ? 1 : 0);
    EXPECT_EQ(sink_.warnings, unrecognized ? 1 : 0);
    const uint8_t* table = c.kind == kString    ? string_used.data()
                           : c.kind == kDynamic ? dynamic_used.data()
                                                : numeric_used.data();
    // Only an accepted number may index the table; 65535 would read far outside it.
    if (*c.want == '\0') {
      EXPECT_EQ(table[c.number], 0xFF);
    }
  }
}

TEST_F(Variables, MalformedReferences) {
  struct Case {
    const char* what;
    TvectBuilder built;
    const char* want;
  };
  // A reference needs 11 bytes. Once its 6-byte keyword part is whole, a bad remainder is a
  // finding; with only 4 bytes left it is merely a token past the end, which stops the walk
  // silently. The unknown kind 0x07 also stops it, so N500 behind it is never reported.
  const Case cases[] = {
      {"no NUMBER after the keyword", tvect_of().head(1).bytes({0x05, 0x02, 0, 0, 0, 0}).text("ab"),
       kUnrecognized},
      {"NUMBER cut by the end", tvect_of().head(1).bytes({0x05, 0x02, 0, 0, 0, 0, 0x01, 5, 0}),
       kUnrecognized},
      {"keyword cut by the end", tvect_of().head(1).bytes({0x05, 0x02, 0, 0}), ""},
      {"two values, the first not 0", tvect_of().head(1).bytes({0x05, 0x02, 1, 0, 0, 0}).number(5),
       ""},
      {"TEXT running past the end", tvect_of().head(1).bytes({0x03, 200, 'x'}), ""},
      {"unknown token kind", tvect_of().head(1).bytes({0x07}).variable(0, 500), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_checks();
    line_ = c.built.load();
    CHECK_VARIABLES(line_, sink_);
    EXPECT_EQ(take_output(), c.want);
    // The 5 appears only in a cut NUMBER and in a plain one, neither of which may mark N5.
    EXPECT_EQ(numeric_used[5], 0);
  }
}

// Tokens of every kind are stepped over; the walk sees variables of a nested
// statement and of subscripts.
TEST_F(Variables, WalkSkipsOtherTokens) {
  // The TEXT body is byte for byte a reference to N7; its explicit length of 11 keeps the zero
  // bytes in the string.
  at_line(1, tvect_of()
                 .head(kIfWithStatement)
                 .variable(kNumeric, 3)
                 .keyword(0xFFF9)
                 .text(std::string("\x05\x02\x00\x00\x00\x00\x01\x07\x00\x00\x00", 11))
                 .bytes({0x04, 0x02, 'A', 'B'})
                 .bytes({0x05, 0x00})
                 .head(kNumericAssign)
                 .variable(kString, 4)
                 .variable(kDynamic, 0x0A)
                 .variable(kNumeric, 3));
  CHECK_VARIABLES(line_, sink_);
  EXPECT_EQ(take_output(), "");
  EXPECT_EQ(numeric_used[3], 0xFF);
  EXPECT_EQ(numeric_used[7], 0);  // inside a TEXT token
  EXPECT_EQ(string_used[4], 0xFF);
  EXPECT_EQ(dynamic_used[10], 0xFF);
}

TEST_F(Variables, FirstErrorEndsTheWalk) {
  at_line(1, tvect_of()
                 .head(kNumericAssign)
                 .variable(kNumeric, 1)
                 .variable(kString, 30)
                 .variable(kNumeric, 2)
                 .variable(kNumeric, 200));
  // N1 is marked before S30 fails. Had the walk gone on, N2 would be marked and N200 would add a
  // second message.
  CHECK_VARIABLES(line_, sink_);
  EXPECT_EQ(take_output(), kInvalid);
  EXPECT_EQ(numeric_used[1], 0xFF);
  EXPECT_EQ(numeric_used[2], 0);
  EXPECT_EQ(sink_.syntax_errors, 1);
}

// The finding names the variable and the end of its bank's range.
TEST_F(Variables, InvalidNumberFindingNamesTheRange) {
  struct Case {
    uint16_t kind;
    uint16_t number;
    uint16_t limit;
  };
  // The limit is the table size, one past the highest valid number. 512 is 0x0200, so a check of
  // the low byte alone would take it for V0.
  for (const Case& c :
       {Case{kNumeric, 100, 100}, Case{kString, 30, 30}, Case{kDynamic, 512, 100}}) {
    SCOPED_TRACE(c.number);
    sink_ = TextSink{};
    at_line(12, tvect_of().head(1001).variable(c.kind, c.number).text("x"));
    CHECK_VARIABLES(line_, sink_);
    ASSERT_EQ(sink_.findings.size(), 1u);
    const Finding& got = sink_.findings[0];
    EXPECT_EQ(got.kind, FindingKind::kInvalidVariableNumber);
    EXPECT_EQ(got.line, 12);
    EXPECT_EQ(got.statement_code, 1001);
    EXPECT_EQ(got.variable_kind, c.kind);
    EXPECT_EQ(got.variable_number, c.number);
    EXPECT_EQ(got.variable_limit, c.limit);
  }
}

// The TVECT length may claim more than the buffer holds.
TEST_F(Variables, WalkStaysInsideTheBuffer) {
  TvectBuilder built = tvect_of().head(kNumericAssign);
  for (int i = 0; i < 22; ++i) built.variable(kNumeric, static_cast<uint32_t>(i));  // 246 bytes
  built.bytes({0x05, 0x02, 0, 0, 0, 0, 0x01, 0x50, 0, 0});  // 256: the NUMBER lacks a byte
  // The claimed 65535 bytes are cut to 256. After the head and 22 references (4 + 22 * 11 = 246),
  // 10 bytes remain, one short of a reference.
  line_ = built.load_with_length(0xFFFF);
  CHECK_VARIABLES(line_, sink_);
  EXPECT_EQ(take_output(), kUnrecognized);
  EXPECT_EQ(numeric_used[21], 0xFF);
  EXPECT_EQ(numeric_used[0x50], 0);
}

class Report : public ChecksTest {
 protected:
  // Writes without a bounds check, so the numbers must lie inside the bank of the table passed.
  static void use(std::initializer_list<int> numbers, uint8_t* table) {
    for (int n : numbers) table[n] = 0xFF;
  }
  std::string report() {
    REPORT_VARIABLES();
    return take_output();
  }
};

TEST_F(Report, NothingUsedPrintsNothing) { EXPECT_EQ(report(), ""); }

TEST_F(Report, RangesAndSingles) {
  // A run of two or more prints as a range. N99 is the last entry, where the look at the next
  // number must stop at the bank's size.
  use({0, 1, 2, 3, 5, 10, 11, 12, 99}, numeric_used.data());
  EXPECT_EQ(report(), "Numeric vars: N0-N3, N5, N10-N12, N99\r\n");
}

TEST_F(Report, BanksInOrderWithTheirTitles) {
  use({1, 2}, numeric_used.data());
  use({0, 29}, string_used.data());
  use({7}, dynamic_used.data());
  EXPECT_EQ(report(),
            "Numeric vars: N1-N2\r\n"
            "String vars:  S0, S29\r\n"
            "Dynamic vars: V7\r\n");
}

TEST_F(Report, WholeBanks) {
  numeric_used.fill(0xFF);
  string_used.fill(0xFF);
  dynamic_used.fill(0xFF);
  EXPECT_EQ(report(),
            "Numeric vars: N0-N99\r\n"
            "String vars:  S0-S29\r\n"
            "Dynamic vars: V0-V99\r\n");
}

TEST_F(Report, EveryEvenNumberWraps) {
  // The first line fills at 14 + 5 * 4 + 8 * 5 = 74, a continuation line at 14 + 12 * 5 = 74; both
  // counts include the trailing ", " that is dropped on printing.
  for (int n = 0; n < 100; n += 2) numeric_used[static_cast<size_t>(n)] = 0xFF;
  EXPECT_EQ(report(),
            "Numeric vars: N0, N2, N4, N6, N8, N10, N12, N14, N16, N18, N20, N22, N24\r\n"
            "              N26, N28, N30, N32, N34, N36, N38, N40, N42, N44, N46, N48\r\n"
            "              N50, N52, N54, N56, N58, N60, N62, N64, N66, N68, N70, N72\r\n"
            "              N74, N76, N78, N80, N82, N84, N86, N88, N90, N92, N94, N96\r\n"
            "              N98\r\n");
}

// N26 ends at column 71 exactly: the line is full, so N28 starts the next one.
TEST_F(Report, EntryEndingAtColumn71Wraps) {
  // 14 for the title, 3 * 4 for the one-digit entries and 9 * 5 for N10 to N26 make 71, the lowest
  // position that wraps.
  use({0, 2, 4}, numeric_used.data());
  for (int n = 10; n <= 28; n += 2) numeric_used[static_cast<size_t>(n)] = 0xFF;
  EXPECT_EQ(report(),
            "Numeric vars: N0, N2, N4, N10, N12, N14, N16, N18, N20, N22, N24, N26\r\n"
            "              N28\r\n");
}

// A wrap that leaves nothing pending prints no empty continuation line: S26, the
// last string variable used, ends at column 71 and so wraps the line; the widest
// entries ("V10-V12, ") still fit the line.
TEST_F(Report, WrapAtTheLastEntry) {
  use({0, 2, 4}, string_used.data());
  for (int n = 10; n <= 26; n += 2) string_used[static_cast<size_t>(n)] = 0xFF;
  // Seven entries of 9 characters end at 14 + 63 = 77, inside the 79 a line holds; after six the
  // position is 68, still below the wrap. The loop ends with V94-V96, leaving V97 unused so that
  // V98-V99 is a range of its own.
  for (int n = 10; n < 97; n += 4) use({n, n + 1, n + 2}, dynamic_used.data());
  use({98, 99}, dynamic_used.data());
  EXPECT_EQ(report(),
            "String vars:  S0, S2, S4, S10, S12, S14, S16, S18, S20, S22, S24, S26\r\n"
            "Dynamic vars: V10-V12, V14-V16, V18-V20, V22-V24, V26-V28, V30-V32, V34-V36\r\n"
            "              V38-V40, V42-V44, V46-V48, V50-V52, V54-V56, V58-V60, V62-V64\r\n"
            "              V66-V68, V70-V72, V74-V76, V78-V80, V82-V84, V86-V88, V90-V92\r\n"
            "              V94-V96, V98-V99\r\n");
}

// Runs the walk and the report together: a table entry is a flag, not a count, so a repeated
// variable leaves the same mark.
TEST_F(Report, NumberUsedTwiceMarksOnce) {
  at_line(1, tvect_of().head(kNumericAssign).variable(kNumeric, 3).variable(kNumeric, 3));
  CHECK_VARIABLES(line_, sink_);
  EXPECT_EQ(report(), "Numeric vars: N3\r\n");
}

}  // namespace
