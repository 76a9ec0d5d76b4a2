/*
 * Runs the label checks on hand-built TVECTs and compares three results: the classic text, the
 * count of warnings, and the findings or the label table itself. A test builds a line with
 * TvectBuilder, loads it into line_, hands line_ to a check, and then reads take_output(), which
 * gives the text since the previous read. The table, label_name, the unreachable flag and the
 * domain stack are globals shared by the checks, so the order of calls within a test matters, and
 * a test that needs a fresh start midway calls reset_checks().
 */
#include <unistd.h>

#include <cstdio>
#include <string>

#include "checks/test_support.h"
#include "grammar/statements.h"

namespace {

// The statement code these tests put in the head of a label line. The name is collected from
// behind the head, so its characters do not depend on this value.
constexpr uint16_t kLabelLine = 0;

// Keeps all eight bytes, blanks included, so an expected name must spell out its padding: LOOP is
// compared as "LOOP" and four blanks.
std::string name_text(const LabelName& name) { return std::string(name.begin(), name.end()); }

using Labels = ChecksTest;

// A name ends in one of two good ways, at the end of the TVECT or after eight tokens; a token of
// another form met before that makes the collection fail.
TEST_F(Labels, CollectLabelName) {
  struct Case {
    const char* what;
    TvectBuilder built;
    bool ok;
    // The padded name expected in label_name; left empty in the failing cases, where it is not
    // compared.
    const char* name;
  };
  // Tokens are taken in steps of four bytes. In the last case only three bytes remain for the
  // second token, so it fails although its character is present; in the ninth-character case the
  // loop has already stopped at eight and never reads the NUMBER token.
  const Case cases[] = {
      {"short name padded", tvect_of().head(0).label_chars("LOOP"), true, "LOOP    "},
      {"eight characters", tvect_of().head(0).label_chars("ABCDEFGH"), true, "ABCDEFGH"},
      {"ninth character not taken", tvect_of().head(0).label_chars("ABCDEFGH").number(1), true,
       "ABCDEFGH"},
      {"nothing after the head", tvect_of().head(0), true, "        "},
      {"NUMBER token among the characters", tvect_of().head(0).label_chars("AB").number(7), false,
       ""},
      {"two-value KEYWORD token", tvect_of().head(0).bytes({0x05, 0x02, 'A', 0, 0, 0}), false, ""},
      {"character token cut by the end",
       tvect_of().head(0).label_chars("A").bytes({0x05, 0x01, 'B'}), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    line_ = c.built.load();
    // Offset 4 is the first byte after the statement head.
    const bool ok = COLLECT_LABEL_NAME(line_.tvect, 4);
    EXPECT_EQ(ok, c.ok);
    // A failed collection still overwrites label_name with the characters taken before the bad
    // token ("AB" and blanks for the NUMBER case), so only a success is compared.
    if (c.ok) {
      EXPECT_EQ(name_text(label_name), c.name);
    }
  }
}

// A length beyond the buffer is cut to the buffer: 64 character tokens fill all
// 256 bytes and collection from the last one still stays inside.
TEST_F(Labels, CollectStaysInsideTheBuffer) {
  // There is no head here: 64 tokens of 4 bytes make exactly 256, so offset 252 is the last token
  // and offset 256 is the end, where nothing is collected and the name stays blank.
  line_ = tvect_of().label_chars(std::string(64, 'Z')).load_with_length(0xFFFF);
  EXPECT_TRUE(COLLECT_LABEL_NAME(line_.tvect, 252));
  EXPECT_EQ(name_text(label_name), "Z       ");
  EXPECT_TRUE(COLLECT_LABEL_NAME(line_.tvect, 256));
  EXPECT_EQ(name_text(label_name), "        ");
}

TEST_F(Labels, DefinitionsAndDuplicates) {
  at_line(5, tvect_of().head(kLabelLine).label_chars("LOOP"));
  CHECK_LABEL_DEFINITION(line_, sink_);
  at_line(9, tvect_of().head(kLabelLine).label_chars("LOOP"));
  CHECK_LABEL_DEFINITION(line_, sink_);
  EXPECT_EQ(take_output(), "WARNING: Duplicate label\r\n");
  EXPECT_EQ(sink_.warnings, 1);
  ASSERT_EQ(label_count, 1);
  EXPECT_EQ(label_table[0].line, 5);
}

TEST_F(Labels, ForwardReferenceThenDefinition) {
  at_line(10, tvect_of().head(kGoto).marker().label_chars("LATER"));
  CHECK_LABEL_REFERENCE(line_, sink_);
  ASSERT_EQ(label_count, 1);
  EXPECT_EQ(label_table[0].line, kLabelUndefined);
  at_line(40, tvect_of().head(kLabelLine).label_chars("LATER"));
  CHECK_LABEL_DEFINITION(line_, sink_);
  EXPECT_EQ(label_table[0].line, 40);
  LIST_UNDEFINED_LABELS(sink_);
  EXPECT_EQ(take_output(), "");
  EXPECT_EQ(sink_.warnings, 0);
}

// Both checks return as soon as the collection fails, before any event and before the table is
// touched. The message has no "WARNING:" in front but is counted as a warning all the same.
TEST_F(Labels, UnrecognizedLabelTvect) {
  at_line(3, tvect_of().head(kLabelLine).label_chars("A").number(1));
  CHECK_LABEL_DEFINITION(line_, sink_);
  at_line(4, tvect_of().head(kGosu).marker().text("X"));
  CHECK_LABEL_REFERENCE(line_, sink_);
  EXPECT_EQ(take_output(), "Unrecognized TVECT for a label\r\nUnrecognized TVECT for a label\r\n");
  EXPECT_EQ(sink_.warnings, 2);
  EXPECT_EQ(label_count, 0);
}

// The search for the marker starts at offset 0 and advances by whole tokens, so the head and every
// option before the marker must yield a usable length or the reference is lost.
TEST_F(Labels, ReferenceAfterOtherTokens) {
  // ON ESCAPE GOSUB with the target after the option words.
  at_line(2, tvect_of()
                 .head(kOn)
                 .keyword(1)
                 .variable(0, 1)
                 .text("x")
                 .bytes({0x04, 0x01, 'Q'})
                 .marker()
                 .label_chars("HANDLER"));
  CHECK_LABEL_REFERENCE(line_, sink_);
  ASSERT_EQ(label_count, 1);
  EXPECT_EQ(name_text(label_table[0].name), "HANDLER ");
  EXPECT_EQ(take_output(), "");
}

// Collection stops after 8 characters, so a second marker is never looked at;
// after a shorter name it is a token that is not a character.
TEST_F(Labels, OnlyTheFirstMarkerIsExamined) {
  at_line(2, tvect_of().head(kGoto).marker().label_chars("ABCDEFGH").marker().label_chars("B"));
  CHECK_LABEL_REFERENCE(line_, sink_);
  ASSERT_EQ(label_count, 1);
  EXPECT_EQ(name_text(label_table[0].name), "ABCDEFGH");
  at_line(3, tvect_of().head(kGoto).marker().label_chars("C").marker().label_chars("D"));
  CHECK_LABEL_REFERENCE(line_, sink_);
  // The character C was read before the collection failed, but the check returned before
  // ADD_LABEL, so the count is still that of the first line.
  EXPECT_EQ(label_count, 1);
  EXPECT_EQ(take_output(), "Unrecognized TVECT for a label\r\n");
}

// Covers the ways the search ends without a reference: the tokens run out, a token does not fit,
// its kind is unknown, or fewer than two bytes are left for a marker. In the unknown-kind case a
// valid marker follows but is not reached.
TEST_F(Labels, ReferenceWithoutMarkerRecordsNothing) {
  struct Case {
    const char* what;
    TvectBuilder built;
  };
  const Case cases[] = {
      {"computed target", tvect_of().head(kGoto).variable(1, 3)},
      {"head only", tvect_of().head(kGoto)},
      {"token running past the end", tvect_of().head(kGoto).bytes({0x03, 0x09, 'a'})},
      {"unknown token kind", tvect_of().head(kGoto).bytes({0x02, 0x00}).marker().label_chars("X")},
      {"single byte left", tvect_of().head(kGoto).bytes({0x05})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    line_ = c.built.load();
    CHECK_LABEL_REFERENCE(line_, sink_);
    // No reset is needed between the cases, since each must leave the table empty.
    EXPECT_EQ(label_count, 0);
    EXPECT_EQ(take_output(), "");
  }
}

TEST_F(Labels, UndefinedLabelsListedOnceInTableOrder) {
  for (uint16_t line = 1; line <= 3; ++line) {
    at_line(line, tvect_of().head(kGoto).marker().label_chars("LOOP"));
    CHECK_LABEL_REFERENCE(line_, sink_);
  }
  at_line(4, tvect_of().head(kGoto).marker().label_chars("DEFINED"));
  CHECK_LABEL_REFERENCE(line_, sink_);
  at_line(5, tvect_of().head(kGosu).marker().label_chars("ABCDEFGH"));
  CHECK_LABEL_REFERENCE(line_, sink_);
  at_line(6, tvect_of().head(kLabelLine).label_chars("DEFINED"));
  CHECK_LABEL_DEFINITION(line_, sink_);
  EXPECT_EQ(take_output(), "");
  LIST_UNDEFINED_LABELS(sink_);
  EXPECT_EQ(take_output(),
            "WARNING: Undefined label: LOOP    \r\n"
            "WARNING: Undefined label: ABCDEFGH\r\n");
  EXPECT_EQ(sink_.warnings, 2);
}

TEST_F(Labels, LabelInsideADomainNamesTheInnermost) {
  at_line(2, tvect_of().head(kDo));
  CHECK_DOMAINS(line_, sink_);
  at_line(3, tvect_of().head(kIf));
  CHECK_DOMAINS(line_, sink_);
  at_line(4, tvect_of().head(kLabelLine).label_chars("INNER"));
  CHECK_LABEL_DEFINITION(line_, sink_);
  // The line number 12345 appears in no message: the domain message prints the line that opened
  // the IF, and the duplicate message prints no line at all.
  at_line(12345, tvect_of().head(kLabelLine).label_chars("INNER"));
  CHECK_LABEL_DEFINITION(line_, sink_);
  EXPECT_EQ(take_output(),
            "WARNING: Label in IF domain starting:     3\r\n"
            "WARNING: Duplicate label\r\n"
            "WARNING: Label in IF domain starting:     3\r\n");
  EXPECT_EQ(sink_.warnings, 3);
  EXPECT_EQ(label_table[0].line, 4);
}

// The opening line is printed right-justified in five characters after one blank: 7 gets four more
// blanks in front, 65535 fills the field.
TEST_F(Labels, LabelInMessageWordsAndField) {
  struct Case {
    DomainType type;
    uint16_t line;
    const char* want;
  };
  const Case cases[] = {
      {DomainType::ELSE, 7, "WARNING: Label in ELSE domain starting:     7\r\n"},
      {DomainType::DO, 65535, "WARNING: Label in DO domain starting: 65535\r\n"},
      {DomainType::WHILE, 10, "WARNING: Label in WHILE domain starting:    10\r\n"},
      {DomainType::FOR, 100, "WARNING: Label in FOR domain starting:   100\r\n"},
      {DomainType::SWITCH, 1000, "WARNING: Label in SWITCH domain starting:  1000\r\n"},
      {DomainType::CASE, 1, "WARNING: Label in CASE domain starting:     1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    // Without the reset, the label L of the case before would add a duplicate warning, and the
    // domains would pile up on the stack.
    reset_checks();
    PUSH_DOMAIN(c.type, tvect_of().load(c.line), sink_);
    at_line(c.line, tvect_of().head(kLabelLine).label_chars("L"));
    CHECK_LABEL_DEFINITION(line_, sink_);
    EXPECT_EQ(take_output(), c.want);
  }
}

TEST_F(Labels, UnreachableMarkedOnlyOutsideDomains) {
  at_line(4, tvect_of().head(kGoto));
  MARK_UNREACHABLE(line_, sink_);
  EXPECT_NE(unreachable_flag, 0);
  ASSERT_EQ(sink_.findings.size(), 1u);
  EXPECT_EQ(sink_.findings[0].kind, FindingKind::kFlowEnded);
  EXPECT_EQ(sink_.findings[0].line, 4);
  EXPECT_EQ(sink_.findings[0].statement_code, kGoto);
  EXPECT_EQ(sink_.warnings, 0) << "an event is not counted";
  // Cleared by hand, so that the check below sees only what the second call does to the flag.
  unreachable_flag = 0;
  PUSH_DOMAIN(DomainType::DO, tvect_of().load(1), sink_);
  // PUSH_DOMAIN itself reports kDomainOpened; dropping it leaves the list empty unless
  // MARK_UNREACHABLE adds to it.
  sink_.findings.clear();
  MARK_UNREACHABLE(line_, sink_);
  EXPECT_EQ(unreachable_flag, 0);
  EXPECT_TRUE(sink_.findings.empty()) << "inside a domain control may come back";
}

TEST_F(Labels, FullTableIgnoresNewNamesSilently) {
  // Eight characters and the terminating NUL, the longest name a label can hold.
  char name[9];
  for (uint16_t i = 0; i < kLabelCapacity; ++i) {
    std::snprintf(name, sizeof name, "L%05u", static_cast<unsigned>(i));
    at_line(static_cast<uint16_t>(i + 1), tvect_of().head(kLabelLine).label_chars(name));
    CHECK_LABEL_DEFINITION(line_, sink_);
  }
  ASSERT_EQ(label_count, kLabelCapacity);
  EXPECT_EQ(name_text(label_table[kLabelCapacity - 1].name), "L06552  ");

  at_line(7000, tvect_of().head(kLabelLine).label_chars("EXTRA"));
  CHECK_LABEL_DEFINITION(line_, sink_);
  // ADD_LABEL returns without a word when the table is full, so EXTRA is unknown again the second
  // time and gives no duplicate.
  CHECK_LABEL_DEFINITION(line_, sink_);  // would be a duplicate had it been recorded
  at_line(7001, tvect_of().head(kGoto).marker().label_chars("NOWHERE"));
  CHECK_LABEL_REFERENCE(line_, sink_);
  EXPECT_EQ(label_count, kLabelCapacity);
  EXPECT_EQ(take_output(), "");
  // NOWHERE was never recorded, so a jump to it cannot be listed as undefined either.
  LIST_UNDEFINED_LABELS(sink_);
  EXPECT_EQ(take_output(), "");

  // Names already in the table keep working.
  at_line(7002, tvect_of().head(kLabelLine).label_chars("L06552"));
  // L06552 is the last entry that fitted; finding it shows that lookups still work with every
  // entry in use.
  CHECK_LABEL_DEFINITION(line_, sink_);
  EXPECT_EQ(take_output(), "WARNING: Duplicate label\r\n");
  EXPECT_EQ(sink_.warnings, 1);
}

// Beyond the text: the events of every definition and reference, the first line
// of a duplicate, the domain a label stands in.
TEST_F(Labels, FindingsCarryNamesAndLines) {
  at_line(3, tvect_of().head(kGoto).marker().label_chars("LOOP"));
  CHECK_LABEL_REFERENCE(line_, sink_);
  at_line(5, tvect_of().head(kLabelLine).label_chars("LOOP"));
  CHECK_LABEL_DEFINITION(line_, sink_);
  at_line(6, tvect_of().head(kDo));
  CHECK_DOMAINS(line_, sink_);
  at_line(9, tvect_of().head(kLabelLine).label_chars("LOOP"));
  CHECK_LABEL_DEFINITION(line_, sink_);
  at_line(11, tvect_of().head(kGosu).marker().label_chars("NOWHERE"));
  CHECK_LABEL_REFERENCE(line_, sink_);
  LIST_UNDEFINED_LABELS(sink_);

  struct Want {
    FindingKind kind;
    uint16_t line;
    const char* label;
    uint16_t first_line;
    bool in_domain;
  };
  const Want wants[] = {
      {FindingKind::kLabelReferenced, 3, "LOOP    ", 0, false},
      {FindingKind::kLabelDefined, 5, "LOOP    ", 0, false},
      {FindingKind::kDomainOpened, 6, "", 0, true},
      {FindingKind::kLabelDefined, 9, "LOOP    ", 0, true},
      {FindingKind::kDuplicateLabel, 9, "LOOP    ", 5, false},
      {FindingKind::kLabelInDomain, 9, "LOOP    ", 0, true},
      {FindingKind::kLabelReferenced, 11, "NOWHERE ", 0, false},
      {FindingKind::kUndefinedLabel, 0, "NOWHERE ", 0, false},
  };
  // An ASSERT, because the loop below indexes the findings by the positions in wants.
  ASSERT_EQ(sink_.findings.size(), std::size(wants));
  for (size_t i = 0; i < std::size(wants); ++i) {
    SCOPED_TRACE(i);
    const Finding& got = sink_.findings[i];
    EXPECT_EQ(got.kind, wants[i].kind);
    EXPECT_EQ(got.line, wants[i].line);
    if (*wants[i].label != '\0') {
      EXPECT_EQ(name_text(got.label), wants[i].label);
    }
    EXPECT_EQ(got.first_line, wants[i].first_line);
    EXPECT_EQ(got.in_domain, wants[i].in_domain);
    if (got.in_domain) {
      EXPECT_EQ(got.domain.type, DomainType::DO);
      EXPECT_EQ(got.domain.start_line, 6);
    }
  }
  // The duplicate, the label in the domain and the undefined label count; the five events do not.
  EXPECT_EQ(sink_.warnings, 3);
}

TEST_F(Labels, ResetEmptiesTheTable) {
  at_line(1, tvect_of().head(kGoto).marker().label_chars("X"));
  // For a GOTO, CHECK_DOMAINS both records the label reference and marks what follows as
  // unreachable, so one call fills the two states the reset must clear.
  CHECK_DOMAINS(line_, sink_);
  EXPECT_EQ(label_count, 1);
  EXPECT_NE(unreachable_flag, 0);
  reset_checks();
  EXPECT_EQ(label_count, 0);
  EXPECT_EQ(unreachable_flag, 0);
  LIST_UNDEFINED_LABELS(sink_);
  EXPECT_EQ(take_output(), "");
}

// Lookups go through an index over the table: after the reset it must forget the old
// names, and names that share their first letters or differ only in the last byte
// must stay apart, also in a table of many names.
TEST_F(Labels, RefilledTableFindsOnlyItsOwnNames) {
  char name[9];
  for (uint16_t i = 0; i < 3000; ++i) {
    std::snprintf(name, sizeof name, "A%07u", static_cast<unsigned>(i));
    at_line(static_cast<uint16_t>(i + 1), tvect_of().head(kLabelLine).label_chars(name));
    CHECK_LABEL_DEFINITION(line_, sink_);
  }
  EXPECT_EQ(label_count, 3000);
  EXPECT_EQ(take_output(), "");
  reset_checks();
  // The reset clears the entries that were filled; the table is as at program start.
  for (const LabelEntry& entry : label_table) {
    // A cleared entry holds zero bytes, not the blanks of a padded empty name.
    ASSERT_EQ(entry.name, LabelName{});
    ASSERT_EQ(entry.line, 0);
  }
  at_line(1, tvect_of().head(kLabelLine).label_chars("A0000007"));
  CHECK_LABEL_DEFINITION(line_, sink_);
  at_line(2, tvect_of().head(kGoto).marker().label_chars("A0000008"));
  CHECK_LABEL_REFERENCE(line_, sink_);
  at_line(3, tvect_of().head(kLabelLine).label_chars("A0000007"));
  CHECK_LABEL_DEFINITION(line_, sink_);
  EXPECT_EQ(take_output(), "WARNING: Duplicate label\r\n");
  ASSERT_EQ(label_count, 2);
  EXPECT_EQ(label_table[0].line, 1);
  EXPECT_EQ(label_table[1].line, kLabelUndefined);
  LIST_UNDEFINED_LABELS(sink_);
  EXPECT_EQ(take_output(), "WARNING: Undefined label: A0000008\r\n");
}

// One process checks many scripts, as taviq-check over many files or the language
// server on every edit: each reset must free every index slot the script filled.
// A slot left behind per script fills the 16,384-slot index after as many scripts,
// and the next insert then probes for ever; the alarm turns that hang into a failure.
TEST_F(Labels, ManyChecksInOneProcessNeverFillTheIndex) {
  alarm(60);  // the loop takes milliseconds; only a hang comes near this
  char defined[9];
  char jumped[9];
  for (unsigned script = 0; script < 17000; ++script) {
    // This sets label_count to 0 while the index still remembers two entries. The next lookup sees
    // that the counts differ and frees their slots before anything is inserted.
    reset_checks();
    std::snprintf(defined, sizeof defined, "D%07u", script);
    std::snprintf(jumped, sizeof jumped, "J%07u", script);
    at_line(1, tvect_of().head(kLabelLine).label_chars(defined));
    CHECK_LABEL_DEFINITION(line_, sink_);
    at_line(2, tvect_of().head(kGoto).marker().label_chars(jumped));
    CHECK_LABEL_REFERENCE(line_, sink_);
    ASSERT_EQ(label_count, 2) << "script " << script;
    uint16_t index = 0;
    uint16_t line = 0;
    // The defined name was added first, so the index must lead back to entry 0.
    ASSERT_TRUE(FIND_LABEL(label_table[0].name, &index, &line)) << "script " << script;
    ASSERT_EQ(index, 0);
  }
  // Only the last script's table is left: 17000 scripts counted from 0 end at 16999.
  LIST_UNDEFINED_LABELS(sink_);
  EXPECT_EQ(take_output(), "WARNING: Undefined label: J0016999\r\n");
  // Cancels the pending alarm, which would otherwise end the process during a later test.
  alarm(0);
}

}  // namespace
