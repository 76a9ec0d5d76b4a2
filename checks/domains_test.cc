/*
 * Drives the domain checks with small built TVECTs and compares the printed warnings, the recorded
 * findings and the global stack, label count and unreachable flag. The script tests feed statement
 * lists through CHECK_DOMAINS and then the end listing, while the event test goes through
 * CHECK_LINE. One test compares the compact action table with the catalogue for every 16-bit code.
 * The checks keep their state in globals, so tests that run several cases call reset_checks()
 * before each one, and clear the sink's own records separately where they compare them.
 */
#include <string>
#include <utility>
#include <vector>

#include "checks/domain_action.h"
#include "checks/test_support.h"
#include "grammar/statements.h"

namespace {

using Domains = ChecksTest;

// One line of a test script: its number, which the findings quote, and the code of its head token.
struct Statement {
  uint16_t line;
  uint16_t code;
};

const char kUnderflow[] = "WARNING: DO/FOR/IF/SWITCH/WHILE stack underflow\r\n";
const char kOverflow[] = "WARNING: DO/FOR/IF/SWITCH/WHILE stack overflow\r\n";
const char kOverlap[] = "WARNING: Overlapped domain\r\n";

// Runs the statements through the domain checks, then the end-of-file listing.
class DomainScripts : public ChecksTest {
 protected:
  // Returns the text of both the checks and the listing, in that order. The listing pops whatever
  // is still open, so the stack is empty afterwards.
  std::string run(const std::vector<Statement>& statements) {
    for (const Statement& s : statements) {
      line_ = tvect_of().head(s.code).load(s.line);
      CHECK_DOMAINS(line_, sink_);
    }
    LIST_INCOMPLETE_DOMAINS(sink_);
    return take_output();
  }
};

TEST_F(DomainScripts, Table) {
  struct Case {
    const char* what;
    std::vector<Statement> statements;
    std::string want;
    // The count covers the findings of the statements only: a file that ends inside ELSE prints an
    // incomplete-domain warning and still expects 0.
    uint16_t warnings;
  };
  const std::vector<Case> cases = {
      {"IF ELSE ENDI", {{3, kIf}, {7, kElse}, {9, kEndi}}, "", 0},
      {"file ends inside ELSE",
       {{3, kIf}, {7, kElse}},
       "WARNING: Incomplete IF/ELSE domain starting:     7\r\n",
       0},
      {"ELSE with a statement completes the IF",
       {{3, kIf}, {5, kElseWithStatement}, {6, kEndi}},
       kUnderflow,
       1},
      {"IF ENDI", {{1, kIf}, {2, kEndi}}, "", 0},
      {"SWIT CASE ENDC CASE ENDC ENDS",
       {{1, kSwit}, {2, kCase}, {3, kEndc}, {4, kCase}, {5, kEndc}, {6, kEnds}},
       "",
       0},
      {"SWIT DEFA ENDC ENDS", {{1, kSwit}, {2, kDefa}, {3, kEndc}, {4, kEnds}}, "", 0},
      {"SWIT CASE CASE",
       {{1, kSwit}, {2, kCase}, {3, kCase}},
       std::string(kOverlap) + ".......  Current domain is CASE starting:     2\r\n"
                               "WARNING: Incomplete CASE domain starting:     2\r\n"
                               "WARNING: Incomplete SWITCH domain starting:     1\r\n",
       1},
      {"DEFA inside DO",
       {{1, kDo}, {2, kDefa}},
       std::string(kOverlap) + ".......  Current domain is DO starting:     1\r\n"
                               "WARNING: Incomplete DO domain starting:     1\r\n",
       1},
      {"CASE with nothing open", {{1, kCase}}, kUnderflow, 1},
      {"DO then ENDW",
       {{2, kDo}, {4, kEndw}},
       std::string(kOverlap) + ".......  Current domain is DO starting:     2\r\n"
                               "WARNING: Incomplete DO domain starting:     2\r\n",
       1},
      {"every closer with nothing open",
       {{1, kElse},
        {2, kElseWithStatement},
        {3, kEndi},
        {4, kUnti},
        {5, kEndw},
        {6, kEndf},
        {7, kEnds},
        {8, kCase},
        {9, kDefa},
        {10, kEndc}},
       [] {
         std::string all;
         // Each of the ten statements needs an open domain, so each one underflows and changes
         // nothing for the next.
         for (int i = 0; i < 10; ++i) all += kUnderflow;
         return all;
       }(),
       10},
      {"each opener closed by its own closer",
       {{1, kDo}, {2, kWhil}, {3, kFor}, {4, kIf}, {5, kEndi}, {6, kEndf}, {7, kEndw}, {8, kUnti}},
       "",
       0},
      {"ELSE inside ELSE and UNTI in FOR",
       {{1, kIf}, {2, kElse}, {3, kElse}, {4, kFor}, {5, kUnti}},
       std::string(kOverlap) + ".......  Current domain is ELSE starting:     2\r\n" + kOverlap +
           ".......  Current domain is FOR starting:     4\r\n"
           "WARNING: Incomplete FOR domain starting:     4\r\n"
           "WARNING: Incomplete IF/ELSE domain starting:     2\r\n",
       2},
      {"ELSE with a statement inside an ELSE domain",
       {{1, kIf}, {2, kElse}, {3, kElseWithStatement}, {4, kEndi}},
       std::string(kOverlap) + ".......  Current domain is ELSE starting:     2\r\n",
       1},
      {"ELSE with a statement inside a WHILE",
       {{1, kWhil}, {2, kElseWithStatement}, {3, kEndw}},
       std::string(kOverlap) + ".......  Current domain is WHILE starting:     1\r\n",
       1},
      {"ENDS inside CASE, ENDC on SWITCH",
       {{1, kSwit}, {2, kCase}, {3, kEnds}},
       std::string(kOverlap) + ".......  Current domain is CASE starting:     2\r\n"
                               "WARNING: Incomplete CASE domain starting:     2\r\n"
                               "WARNING: Incomplete SWITCH domain starting:     1\r\n",
       1},
      {"one-line IF opens nothing", {{1, kIfWithStatement}, {2, kNumericAssign}}, "", 0},
      {"one-line IF then ELSE with a statement",
       {{1, kIfWithStatement}, {2, kElseWithStatement}},
       kUnderflow,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_checks();
    // reset_checks() empties the tables of the checks but does not touch the sink, so its counter
    // is cleared by hand.
    sink_.warnings = 0;
    EXPECT_EQ(run(c.statements), c.want);
    EXPECT_EQ(sink_.warnings, c.warnings);
    // Holds even for cases that leave domains open, because the listing in run() pops them all.
    EXPECT_EQ(domain_depth, 0);
  }
}

TEST_F(DomainScripts, TwentyOneNestedDoWarnOnceAndAllAreRecorded) {
  std::vector<Statement> statements;
  // The first 20 open silently; the 21st finds a depth of 20, the nesting limit, and warns, yet is
  // still recorded.
  for (uint16_t line = 1; line <= 21; ++line) statements.push_back({line, kDo});
  for (uint16_t line = 22; line <= 42; ++line) statements.push_back({line, kUnti});
  // No underflow and no incomplete domain in the output shows that all 21 UNTI found their DO,
  // including the one past the limit.
  EXPECT_EQ(run(statements), kOverflow);
  EXPECT_EQ(sink_.warnings, 1);
}

TEST_F(DomainScripts, BeyondTheCapacityNothingIsRecorded) {
  std::vector<Statement> statements;
  for (uint16_t line = 1; line <= 99; ++line) statements.push_back({line, kDo});
  statements.push_back({100, kWhil});  // the 100th, the last one recorded
  statements.push_back({101, kFor});   // not recorded
  statements.push_back({102, kEndf});  // finds the WHILE
  // Done without run(), whose listing would empty the stack before its depth can be checked.
  for (const Statement& s : statements) {
    line_ = tvect_of().head(s.code).load(s.line);
    CHECK_DOMAINS(line_, sink_);
  }
  EXPECT_EQ(domain_depth, kDomainCapacity);
  std::string want;
  for (int i = 0; i < 81; ++i) want += kOverflow;
  want += std::string(kOverlap) + ".......  Current domain is WHILE starting:   100\r\n";
  EXPECT_EQ(take_output(), want);
  // The 81 overflows and the one overlap of ENDF against the WHILE.
  EXPECT_EQ(sink_.warnings, 82);
  // The reset clears every entry that was filled, up to the capacity.
  reset_checks();
  EXPECT_EQ(domain_depth, 0);
  // The reset clears only up to the high-water mark, which is 100 here, so a mark set too low
  // would leave old entries behind.
  for (const DomainEntry& entry : domain_stack) {
    ASSERT_EQ(entry.type, DomainType{});
    ASSERT_EQ(entry.start_line, 0);
  }
}

// The compact table the checks act on says for every code what the catalogue says,
// and nothing for a code the catalogue lacks.
TEST(DomainActions, EveryCodeAsTheCatalogueHasIt) {
  // The counter is wider than a code: a uint16_t would wrap from 0xFFFF to 0 and the loop would
  // never end.
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    const StatementFacts* const facts = statement_facts(static_cast<uint16_t>(code));
    const checks_detail::DomainAction& action =
        checks_detail::domain_action(static_cast<uint16_t>(code));
    if (facts == nullptr) {
      // With need and flags both 0, CHECK_DOMAINS and CHECK_LINE skip act_on_domains altogether.
      ASSERT_EQ(action.need | action.flags, 0) << code;
      continue;
    }
    ASSERT_EQ(action.need, facts->domain.closes | facts->domain.inside) << code;
    ASSERT_EQ(action.closes, facts->domain.closes) << code;
    ASSERT_EQ(action.opened, facts->domain.opened) << code;
    ASSERT_EQ((action.flags & checks_detail::kOpens) != 0, facts->domain.opens) << code;
    ASSERT_EQ((action.flags & checks_detail::kJumps) != 0, facts->jumps) << code;
    ASSERT_EQ((action.flags & checks_detail::kEndsFlow) != 0, facts->ends_flow) << code;
  }
}

TEST_F(Domains, TransfersMarkAndJumpsRecord) {
  struct Case {
    const char* what;
    TvectBuilder built;
    // Whether the statement leaves unreachable_flag set when no domain is open.
    bool marks;
    // How many entries the label table holds afterwards.
    uint16_t labels;
  };
  // The dispatch goes by the code of the line's head, so a GOTO or RETU nested in a one-line IF
  // neither marks nor records a label. A one-line ELSE does have an action, but with no IF open it
  // underflows and act_on_domains returns before the jump and flow steps. A computed GOTO still
  // ends the flow, though it adds no label.
  std::vector<Case> cases = {
      {"GOTO", tvect_of().head(kGoto).marker().label_chars("A"), true, 1},
      {"GOSU", tvect_of().head(kGosu).marker().label_chars("A"), false, 1},
      {"ON", tvect_of().head(kOn).variable(0, 1).marker().label_chars("A"), false, 1},
      {"WOPE", tvect_of().head(kWope).text("x").marker().label_chars("A"), false, 1},
      {"computed GOTO", tvect_of().head(kGoto).variable(1, 2), true, 0},
      {"GOTO in a one-line IF",
       tvect_of().head(kIfWithStatement).variable(0, 1).head(kGoto).marker().label_chars("A"),
       false, 0},
      {"GOTO in a one-line ELSE",
       tvect_of().head(kElseWithStatement).head(kGoto).marker().label_chars("A"), false, 0},
      {"RETU in a one-line IF", tvect_of().head(kIfWithStatement).head(kRetu), false, 0},
      {"assignment", tvect_of().head(kNumericAssign).variable(0, 1).number(2), false, 0},
  };
  for (uint16_t code : {kRetu, kFret, kAcce, kExec, kExit, kBye, kTerm, kConn, kQuit}) {
    // These transfers carry no label, so they mark the flow as ended and leave the label table
    // empty.
    cases.push_back({"transfer", tvect_of().head(code), true, 0});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_checks();
    at_line(1, c.built);
    CHECK_DOMAINS(line_, sink_);
    EXPECT_EQ(unreachable_flag != 0, c.marks);
    EXPECT_EQ(label_count, c.labels);
  }
}

TEST_F(Domains, GotoInsideADomainDoesNotMark) {
  at_line(1, tvect_of().head(kDo));
  CHECK_DOMAINS(line_, sink_);
  at_line(2, tvect_of().head(kGoto).marker().label_chars("A"));
  CHECK_DOMAINS(line_, sink_);
  // Control may still reach the code after the domain, so the transfer sets no flag while the DO
  // is open; the label reference is recorded all the same.
  EXPECT_EQ(unreachable_flag, 0);
  EXPECT_EQ(label_count, 1);
}

TEST_F(Domains, ShortTvectIsLeftAlone) {
  // Three bytes are one short of a whole head token, so no statement code can be read and the DO
  // must not be pushed.
  line_ = tvect_of().bytes({0x05, 0x01, kDo}).load();
  CHECK_DOMAINS(line_, sink_);
  EXPECT_EQ(domain_depth, 0);
}

// What a front end gets beyond the text: the closer's line and code, and the
// domain it did not match; the overflow's depth; the open domains at the end.
TEST_F(Domains, FindingsCarryLineCodeAndDomain) {
  at_line(2, tvect_of().head(kDo));
  CHECK_DOMAINS(line_, sink_);
  at_line(4, tvect_of().head(kEndw));
  CHECK_DOMAINS(line_, sink_);
  for (uint16_t line = 5; line <= 24; ++line) {
    at_line(line, tvect_of().head(kWhil));
    CHECK_DOMAINS(line_, sink_);
  }
  LIST_INCOMPLETE_DOMAINS(sink_);
  std::vector<Finding> findings;
  for (const Finding& finding : sink_.findings) {
    // The sink also records the open and close events, which would shift the indexes used below.
    if (!is_event(finding.kind)) findings.push_back(finding);
  }
  // One overlap, one overflow and 21 incomplete domains.
  ASSERT_EQ(findings.size(), 23u);
  const Finding& overlap = findings[0];
  EXPECT_EQ(overlap.kind, FindingKind::kOverlappedDomain);
  EXPECT_EQ(overlap.line, 4);
  EXPECT_EQ(overlap.statement_code, kEndw);
  EXPECT_TRUE(overlap.in_domain);
  EXPECT_EQ(overlap.domain.type, DomainType::DO);
  EXPECT_EQ(overlap.domain.start_line, 2);
  const Finding& overflow = findings[1];
  EXPECT_EQ(overflow.kind, FindingKind::kDomainOverflow);
  EXPECT_EQ(overflow.line, 24);
  // The depth is taken before the push, so it does not count the domain being opened.
  EXPECT_EQ(overflow.depth, 20);
  const Finding& innermost = findings[2];
  EXPECT_EQ(innermost.kind, FindingKind::kIncompleteDomain);
  EXPECT_EQ(innermost.domain.type, DomainType::WHILE);
  EXPECT_EQ(innermost.domain.start_line, 24);
  // The listing goes from the innermost outwards, so the DO at the bottom of the stack comes last.
  EXPECT_EQ(findings.back().domain.type, DomainType::DO);
  EXPECT_EQ(sink_.warnings, 2);  // the open domains are not counted
}

// The events tell each change of the domain stack and each end of the flow, with the
// line and code of the statement: "open DO 2" (opened on line 2), "close DO 2 at 4 by
// 161", "left DO 2", "end 5 by 87".
std::string events_text(const std::vector<Finding>& findings) {
  // Findings of other kinds, such as overlaps and underflows, add nothing to the text, so a case
  // can provoke them and still compare only the events.
  std::string text;
  for (const Finding& finding : findings) {
    // Built for every finding, but used only in the branches of the three domain kinds; the end of
    // the flow names no domain.
    const std::string domain = std::string(kDomainNames[static_cast<size_t>(finding.domain.type)]) +
                               " " + std::to_string(finding.domain.start_line);
    if (finding.kind == FindingKind::kDomainOpened) {
      text += "open " + domain + " by " + std::to_string(finding.statement_code) + "; ";
    } else if (finding.kind == FindingKind::kDomainClosed) {
      text += "close " + domain + " at " + std::to_string(finding.line) + " by " +
              std::to_string(finding.statement_code) + "; ";
    } else if (finding.kind == FindingKind::kIncompleteDomain) {
      text += "left " + domain + "; ";
    } else if (finding.kind == FindingKind::kFlowEnded) {
      text += "end " + std::to_string(finding.line) + " by " +
              std::to_string(finding.statement_code) + "; ";
    }
  }
  return text;
}

TEST_F(Domains, EventsFollowTheStack) {
  struct Case {
    const char* what;
    std::vector<uint16_t> codes;  // the statement of line 1, 2, ...
    std::string want;
  };
  const Case cases[] = {
      {"IF ELSE ENDIF",
       {kIf, kElse, kEndi},
       "open IF 1 by 89; close IF 1 at 2 by 54; open ELSE 2 by 54; close ELSE 2 at 3 by 59; "},
      {"a one-line ELSE closes the IF and opens nothing",
       {kIf, kElseWithStatement},
       "open IF 1 by 89; close IF 1 at 2 by 1003; "},
      {"a closer that overlaps closes nothing", {kDo, kEndw}, "open DO 1 by 47; left DO 1; "},
      {"a closer with nothing open", {kEndi}, ""},
      {"CASE stays inside its SWITCH",
       {kSwit, kCase, kEndc, kDefa, kEndc, kEnds},
       "open SWITCH 1 by 154; open CASE 2 by 18; close CASE 2 at 3 by 57; open CASE 4 by 37; "
       "close CASE 4 at 5 by 57; close SWITCH 1 at 6 by 60; "},
      {"left open innermost first",
       {kWhil, kFor},
       "open WHILE 1 by 167; open FOR 2 by 75; left FOR 2; left WHILE 1; "},
      {"control ends outside every domain",
       {kGoto, kDo, kRetu, kUnti, kExit},
       "end 1 by 87; open DO 2 by 47; close DO 2 at 4 by 161; end 5 by 64; "},
      {"a jump is no domain statement", {kGosu, kIfWithStatement}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_checks();
    // The findings outlive reset_checks(), so without this the text would begin with the events of
    // the earlier cases.
    sink_.findings.clear();
    for (size_t i = 0; i < c.codes.size(); ++i) {
      at_line(static_cast<uint16_t>(i + 1), tvect_of().head(c.codes[i]));
      CHECK_LINE(line_, sink_);
    }
    LIST_INCOMPLETE_DOMAINS(sink_);
    EXPECT_EQ(events_text(sink_.findings), c.want);
  }
}

// Past the stack's capacity an opener records nothing and tells nothing; the closers
// that follow close the domains below, each with its event.
TEST_F(Domains, NoEventPastTheCapacity) {
  for (uint16_t line = 1; line <= kDomainCapacity + 1; ++line) {
    at_line(line, tvect_of().head(kDo));
    CHECK_DOMAINS(line_, sink_);
  }
  at_line(kDomainCapacity + 2, tvect_of().head(kUnti));
  CHECK_DOMAINS(line_, sink_);
  size_t opened = 0;
  const Finding* closed = nullptr;
  for (const Finding& finding : sink_.findings) {
    if (finding.kind == FindingKind::kDomainOpened) ++opened;
    // Keeps the last close seen; the pointer stays valid because nothing is added to the findings
    // after this loop.
    if (finding.kind == FindingKind::kDomainClosed) closed = &finding;
  }
  EXPECT_EQ(opened, kDomainCapacity);
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(closed->domain.start_line, kDomainCapacity);
  EXPECT_EQ(closed->line, kDomainCapacity + 2);
  // 101 openers less the 20 below the limit give 81 warnings; the open and close events leave the
  // counter alone.
  EXPECT_EQ(sink_.warnings, kDomainCapacity + 1 - kDomainNestingLimit) << "events not counted";
}

}  // namespace
