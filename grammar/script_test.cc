// Tests of the shipped script grammar: every statement and SET option reaches its code,
// the operand forms append the tokens they should, and the lines whose outcome rests on
// the order of alternatives, the TVECT capacity or the nesting budget come out right.
#include <gtest/gtest.h>
#include <strings.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generators/gramasm/assembler.h"
#include "grammar/engine.h"
#include "grammar/script_grammar.h"
#include "grammar/script_lines.h"
#include "grammar/statements.h"
#include "grammar/table_format.h"

namespace {

constexpr uint16_t kCapacity = 256;
constexpr uint16_t kHead = kStatementHead;

struct Parsed {
  bool ok = false;
  uint16_t result = 0;         // TVECT length, or the furthest position
  std::vector<uint8_t> tvect;  // exactly the capacity, so a write past it is caught
  [[nodiscard]] std::span<const uint8_t> tokens() const {
    return std::span<const uint8_t>(tvect).first(ok ? result : 0);
  }
  [[nodiscard]] uint16_t word(std::size_t at) const {
    return static_cast<uint16_t>(tvect[at] | tvect[at + 1] << 8);
  }
};

Parsed parse(std::string_view line, uint16_t capacity = kCapacity) {
  std::array<uint8_t, 257> text{};  // the line buffer: 256 characters and the NUL
  EXPECT_LE(line.size(), 256u) << "a line holds at most 256 characters";
  std::memcpy(text.data(), line.data(), std::min<std::size_t>(line.size(), 256));
  Parsed p;
  p.tvect.assign(capacity, 0xA5);
  p.ok = PARSE_STATEMENT(text.data(), p.tvect.data(), capacity, script_grammar(), 0, &p.result);
  return p;
}

std::string value_text(uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, v >= 0x8000 ? "0x%04X" : "%u", v);
  return buf;
}

// The tokens as text: KEYWORD K[v] or K[v,w] (values from 0x8000 up in hexadecimal), the
// marker word 0x0005 as W0005, NUMBER N(v), TEXT T"...", NAME NAME"...". A byte that
// starts no complete token shows as ?XX.
std::string render(std::span<const uint8_t> tv) {
  std::string out;
  std::size_t i = 0;
  while (i < tv.size()) {
    if (!out.empty()) out += ' ';
    const uint8_t kind = tv[i];
    const std::size_t left = tv.size() - i;
    if (kind == 0x01 && left >= 5) {
      const uint32_t v =
          static_cast<uint32_t>(tv[i + 1] | tv[i + 2] << 8 | tv[i + 3] << 16 | tv[i + 4] << 24);
      out += "N(" + std::to_string(static_cast<int32_t>(v)) + ")";
      i += 5;
    } else if ((kind == 0x03 || kind == 0x04) && left >= 2 && left >= 2u + tv[i + 1]) {
      out += kind == 0x03 ? "T\"" : "NAME\"";
      out.append(reinterpret_cast<const char*>(&tv[i + 2]), tv[i + 1]);
      out += '"';
      i += 2u + tv[i + 1];
    } else if (kind == 0x05 && left >= 2 && left >= 2u + 2u * tv[i + 1]) {
      const std::size_t m = tv[i + 1];
      if (m == 0) {
        out += "W0005";
      } else {
        out += "K[";
        for (std::size_t j = 0; j < m; ++j) {
          if (j > 0) out += ',';
          out += value_text(static_cast<uint16_t>(tv[i + 2 + 2 * j] | tv[i + 3 + 2 * j] << 8));
        }
        out += ']';
      }
      i += 2 + 2 * m;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "?%02X", kind);
      out += buf;
      ++i;
    }
  }
  return out;
}

// A parse as text: the tokens on success, "fail@<furthest> #<reason>" on failure.
std::string show(std::string_view line) {
  const Parsed p = parse(line);
  if (p.ok) return render(p.tokens());
  char buf[32];
  std::snprintf(buf, sizeof buf, "fail@%u #%02X", p.result, p.tvect[0]);
  return buf;
}

// The character tokens of a label name: one K[c] per character.
std::string chars(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (!out.empty()) out += ' ';
    out += "K[" + std::to_string(static_cast<unsigned char>(c)) + "]";
  }
  return out;
}

struct Case {
  const char* line;
  std::string want;
};

void expect_all(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(show(c.line), c.want);
  }
}

// The line of eight comparisons joined by AND and `zero_tests` more ZERO tests, with GOTO
// and an 8-letter label: 224 bytes before the label with two ZERO tests.
std::string comparisons_and_zero_tests(int zero_tests) {
  std::string line = "IF N1 EQ 1";
  for (int i = 2; i <= 8; ++i) line += " AND N" + std::to_string(i) + " EQ " + std::to_string(i);
  for (int i = 0; i < zero_tests; ++i) line += " AND ZERO 1";
  return line + " GOTO ABCDEFGH";
}

// The tokens of that line after its head, with the label characters that fit.
std::string comparisons_and_zero_tokens(int zero_tests, std::string_view label) {
  std::string tokens = "K[0,0] N(1) K[0xFFF9] N(1)";
  for (int i = 2; i <= 8; ++i) {
    const std::string n = std::to_string(i);
    tokens += " K[0xFFFC] K[0,0] N(" + n + ") K[0xFFF9] N(" + n + ")";
  }
  for (int i = 0; i < zero_tests; ++i) tokens += " K[0xFFFC] K[26] N(1)";
  return tokens + " K[87] W0005 " + chars(label);
}

std::string one_digit_terms(int terms) {
  std::string line = "N1=1";
  for (int i = 1; i < terms; ++i) line += "+1";
  return line;
}

// ---------------------------------------------------------------- the table

TEST(ScriptGrammar, TableShape) {
  const GrammarDescriptor& g = script_grammar();
  const OpCounts counts = count_ops(std::span<const uint8_t>(g.nodes, g.node_size));
  EXPECT_TRUE(counts.clean);
  // Offsets into the node area are 16-bit.
  EXPECT_LE(g.node_size, 0xFFFFu);
  EXPECT_EQ(counts.nodes, 105u);
  const auto count = [&](Op op) { return counts.per_op[static_cast<std::size_t>(op)]; };
  EXPECT_EQ(count(Op::END), 105u);
  // Each statement and SET option of the catalogue is one keyword alternative; the
  // other keywords are those of operands and conditions, the other alternatives theirs
  // and the first statement of each letter's node.
  EXPECT_EQ(count(Op::KEYWORD), kKeywordStatements + kSetOptions + 359u);
  EXPECT_EQ(count(Op::ALT), kKeywordStatements + kSetOptions + 309u);
  EXPECT_GE(count(Op::CALL), kKeywordStatements);
  // Every group closes; how many there are is the operands' (an optional one is a group).
  EXPECT_EQ(count(Op::GROUP), count(Op::ENDGROUP));
  EXPECT_GE(count(Op::GROUP), 1u);
  EXPECT_EQ(count(Op::ACTION), 60u);  // one SKIP_WORD, nine EMIT_WORDS, fifty CHAR_RANGE
  EXPECT_EQ(count(Op::FAIL), 5u);     // J, N, X, Y, Z
  EXPECT_EQ(count(Op::GFAIL), 4u);    // CR_O, HOST, NOEB, SCRO
  EXPECT_EQ(count(Op::NUMBER), 4u);
  EXPECT_EQ(count(Op::EOL), 1u);
  EXPECT_EQ(count(Op::ACCEPT), 1u);
  EXPECT_EQ(count(Op::TEXT), 1u);
  EXPECT_EQ(count(Op::NAME), 1u);
  for (Op unused : {Op::NEVER, Op::FINISH, Op::NOP, Op::NOTE, Op::TRACE_ON, Op::TRACE_OFF}) {
    EXPECT_EQ(count(unused), 0u) << kOps[static_cast<std::size_t>(unused)].name;
  }
}

// ---------------------------------------------------------------- every statement and option

using script_lines::CodeCase;
using script_lines::kSetOptions;
using script_lines::kStatements;

// The line starts with the keyword (in any case), as the catalogue has it.
bool starts_with_keyword(std::string_view line, const char* keyword) {
  return line.size() >= std::strlen(keyword) &&
         strncasecmp(line.data(), keyword, std::strlen(keyword)) == 0;
}

// Every statement of the catalogue that has a keyword has a line here, and each line
// begins with its statement's keyword and gives its code.
TEST(ScriptGrammar, EveryStatementAppendsItsCode) {
  std::set<uint16_t> codes;
  for (const CodeCase& c : kStatements) {
    SCOPED_TRACE(c.line);
    const Parsed p = parse(c.line);
    ASSERT_TRUE(p.ok) << show(c.line);
    ASSERT_GE(p.result, 4);
    EXPECT_EQ(p.word(0), kHead);
    EXPECT_EQ(p.word(2), c.code) << render(p.tokens());
    const StatementFacts* facts = statement_facts(c.code);
    ASSERT_NE(facts, nullptr);
    EXPECT_TRUE(starts_with_keyword(c.line, facts->keyword)) << facts->keyword;
    codes.insert(c.code);
  }
  for (const StatementFacts& facts : kStatementCatalogue) {
    if (*facts.keyword != '\0') {
      EXPECT_TRUE(codes.count(facts.code)) << facts.name;
    }
  }
}

TEST(ScriptGrammar, EverySetOptionAppendsItsSubCode) {
  std::set<uint16_t> sub_codes;
  for (const CodeCase& c : kSetOptions) {
    const std::string line = std::string("SET ") + c.line;
    SCOPED_TRACE(line);
    const Parsed p = parse(line);
    ASSERT_TRUE(p.ok) << show(line);
    ASSERT_GE(p.result, 8);
    EXPECT_EQ(p.word(0), kHead);
    EXPECT_EQ(p.word(2), kSet);
    EXPECT_EQ(p.word(4), 0x0105) << "a one-value keyword token follows the head";
    EXPECT_EQ(p.word(6), c.code) << render(p.tokens());
    const SetOptionFacts* facts = set_option_facts(c.code);
    ASSERT_NE(facts, nullptr);
    EXPECT_TRUE(starts_with_keyword(c.line, facts->keyword)) << facts->keyword;
    sub_codes.insert(c.code);
  }
  sub_codes.insert({kSetCrO, kSetHost, kSetNoeb, kSetScro});  // rejected: tested below
  for (const SetOptionFacts& facts : kSetOptionCatalogue) {
    EXPECT_TRUE(sub_codes.count(facts.sub_code)) << facts.name;
  }
}

// The line with its leading keyword (the option word after "SET " for an option) in
// the spelling given: the keyword and the letters after it where the grammar skips the
// rest of the word, else the keyword's own characters.
std::string respelled(std::string_view line, std::size_t from, const char* keyword, bool skips_rest,
                      std::string_view spelling) {
  std::size_t end = from + std::strlen(keyword);
  while (skips_rest && end < line.size() && std::isalpha(static_cast<unsigned char>(line[end]))) {
    ++end;
  }
  return std::string(line.substr(0, from)) + std::string(spelling) + std::string(line.substr(end));
}

// Each full spelling of the catalogue, which the front ends write into scripts, parses
// in place of the keyword of an ordinary line to exactly the same token vector, and so
// does the bare keyword.
TEST(ScriptGrammar, FullSpellingsParseAsTheKeyword) {
  struct Line {
    std::string text;
    std::size_t from;
    const char* keyword;
    const char* spelling;
    bool skips_rest;
  };
  std::vector<Line> lines;
  for (const CodeCase& c : kStatements) {
    const StatementFacts* facts = statement_facts(c.code);
    ASSERT_NE(facts, nullptr) << c.line;
    lines.push_back({c.line, 0, facts->keyword, facts->spelling, facts->skips_rest});
  }
  for (const CodeCase& c : kSetOptions) {
    const SetOptionFacts* facts = set_option_facts(c.code);
    ASSERT_NE(facts, nullptr) << c.line;
    lines.push_back(
        {std::string("SET ") + c.line, 4, facts->keyword, facts->spelling, facts->skips_rest});
  }
  for (const Line& line : lines) {
    SCOPED_TRACE(line.text);
    ASSERT_TRUE(starts_with_keyword(std::string_view(line.text).substr(line.from), line.keyword));
    const std::string as_written = show(line.text);
    ASSERT_EQ(as_written.rfind("fail", 0), std::string::npos) << as_written;
    for (const std::string_view spelling :
         {std::string_view(line.spelling), std::string_view(line.keyword)}) {
      const std::string text =
          respelled(line.text, line.from, line.keyword, line.skips_rest, spelling);
      EXPECT_EQ(show(text), as_written) << text;
    }
    if (!line.skips_rest) {
      EXPECT_STREQ(line.spelling, line.keyword);
    }
  }
  // SET itself, and the spellings of the lines without a fixture of their own.
  EXPECT_STREQ(statement_spelling(kSet), "SET");
  EXPECT_EQ(statement_spelling(kLabel), nullptr);
  EXPECT_EQ(statement_spelling(kComment), nullptr);
  EXPECT_STREQ(statement_spelling(kIfWithStatement), "IF");
}

// CR_O, HOST, NOEB and SCRO end the parse with 0xFE at once, although the line would
// fit a later alternative; the caret stands after the option word.
TEST(ScriptGrammar, RejectedSetOptionsFailWithGfail) {
  expect_all({
      {"SET HOST 1", "fail@8 #FE"},
      {"SET HOST", "fail@8 #FE"},
      {"set host on ; comment", "fail@8 #FE"},
      {"SET CR_OUT CR", "fail@8 #FE"},
      {"SET NOEB", "fail@8 #FE"},
      {"SET SCRO 1", "fail@8 #FE"},
      {"  SET   HOST", "fail@12 #FE"},
  });
}

// ---------------------------------------------------------------- kinds of line

TEST(ScriptGrammar, CommentLines) {
  expect_all({
      {"", "K[0xFFFF]"},
      {"      ", "K[0xFFFF]"},
      {"* GOTO anything (\"", "K[0xFFFF]"},
      {"   ; a comment", "K[0xFFFF]"},
      {"\x0C page", "K[0xFFFF]"},
  });
}

TEST(ScriptGrammar, LabelDefinitions) {
  expect_all({
      {"START:", "K[0] " + chars("START")},
      {"loop_1:", "K[0] " + chars("LOOP_1")},
      {"MY LABEL:", "K[0] " + chars("MYLABEL")},       // blanks between characters
      {"ABCDEFGHIJKL:", "K[0] " + chars("ABCDEFGH")},  // first 8 kept
      {"A@^_9: ; c", "K[0] " + chars("A@^_9")},
      {"GOTOX:", "K[0] " + chars("GOTOX")},  // not GOTO X
      {"N5:", "K[0] " + chars("N5")},        // not an assignment
      {"DONE: BYE", "fail@5 #00"},           // nothing but a comment after
      {"ABCDEFGH@:", "fail@8 #00"},          // SKIP_WORD stops at "@"
      {"ABCDEFGHI", "fail@9 #00"},
  });
}

// ---------------------------------------------------------------- operand forms

TEST(ScriptGrammar, VariablesLiteralsAndExpressions) {
  expect_all({
      {"N1[2]=N3", "K[1000] K[0,0] N(1) N(2) K[0,0] N(3)"},
      {"S1[N2](1:3)=\"x\"", "K[1001] K[0,1] N(1) K[0,0] N(2) K[0xFFFD] N(1) N(3) K[0xFFFC] T\"x\""},
      {"V7(2)=\"abc\"(1)",
       "K[1001] K[0,2] N(7) K[0xFFFD] N(2) K[0xFFFC] T\"abc\" K[0xFFFD] N(1) K[0xFFFC]"},
      {"S1=\"a`\"b\"", "K[1001] K[0,1] N(1) T\"a\"b\""},
      {"S1=\"\"", "K[1001] K[0,1] N(1) T\"\""},
      {"N1=0x1F", "K[1000] K[0,0] N(1) N(31)"},
      {"N 1 = - -7", "K[1000] K[0,0] N(1) K[0xFFFB] N(-7)"},  // NUMBER reads its own sign
      {"N1=-(2+N2)*3",
       "K[1000] K[0,0] N(1) K[0xFFFB] K[0xFFFF] N(2) K[0xFFFD] K[0,0] N(2) K[0xFFFE] K[0xFFFA] "
       "N(3)"},
      {"N1=1+2-3*4/5=6~7&8|9^1\\2",
       "K[1000] K[0,0] N(1) N(1) K[0xFFFD] N(2) K[0xFFFB] N(3) K[0xFFFA] N(4) K[0xFFF9] N(5) "
       "K[0xFFF8] N(6) K[0xFFF7] N(7) K[0xFFF6] N(8) K[0xFFF5] N(9) K[0xFFF4] N(1) K[0xFFF3] N(2)"},
      {"S1=S2*\"x\"&V3", "K[1001] K[0,1] N(1) K[0,1] N(2) K[0xFFFF] T\"x\" K[0xFFFE] K[0,2] N(3)"},
      // A string expression that starts with a number is one numeric expression.
      {"S1=1*2", "K[1001] K[0,1] N(1) N(1) K[0xFFFA] N(2)"},
      {"N1=N2=3", "K[1000] K[0,0] N(1) K[0,0] N(2) K[0xFFF8] N(3)"},
      {"N0x0A=1", "K[1000] K[0,0] N(10) N(1)"},
      {"N 10=1", "K[1000] K[0,0] N(10) N(1)"},
  });
}

TEST(ScriptGrammar, Conditions) {
  expect_all({
      {"IF NOT (N1 EQ 1 OR N2 NE 2) XOR N3 LT 3 GOTO L",
       "K[1002] K[0xFFFF] K[0xFFFE] K[0,0] N(1) K[0xFFF9] N(1) K[0xFFFB] K[0,0] N(2) K[0xFFF8] "
       "N(2) K[0xFFFD] K[0xFFFA] K[0,0] N(3) K[0xFFF7] N(3) K[87] W0005 K[76]"},
      {"IF EQ N1, 2 BYE", "K[1002] K[0xFFF9] K[0,0] N(1) N(2) K[17]"},
      {"IF GT (N1) (N2) BYE",
       "K[1002] K[0xFFF4] K[0xFFFF] K[0,0] N(1) K[0xFFFE] K[0xFFFF] K[0,0] N(2) K[0xFFFE] K[17]"},
      {"IF LE N1 N2 BYE", "K[1002] K[0xFFF6] K[0,0] N(1) K[0,0] N(2) K[17]"},
      {"IF GE N1, N2 BYE", "K[1002] K[0xFFF3] K[0,0] N(1) K[0,0] N(2) K[17]"},
      {"IF CONNECTED AND NOT HITKEY GOTO L",
       "K[1002] K[2] K[0xFFFC] K[0xFFFF] K[10] K[87] W0005 K[76]"},
      {"WHILE XOFF", "K[167] K[19]"},
      {"UNTIL ALLOWED", "K[161] K[1]"},
      {"IF ALPHA S1 BYE", "K[1002] K[20] K[0,1] N(1) K[17]"},
      {"IF CONTAINS S1 BYE", "K[1002] K[21] K[0,1] N(1) K[17]"},
      {"IF FLAG(3) BYE", "K[1002] K[22] N(3) K[17]"},
      {"IF FIND S1 \"x\" N2 BYE", "K[1002] K[72] K[0,1] N(1) T\"x\" K[0,0] N(2) K[17]"},
      {"IF ISDL \"f\" BYE", "K[1002] K[93] T\"f\" K[17]"},
      {"IF ISSCRIPT \"f\" BYE", "K[1002] K[95] T\"f\" K[17]"},
      {"IF ISFILE \"f\" BYE", "K[1002] K[94] T\"f\" K[17]"},
      {"IF NULL S1 BYE", "K[1002] K[23] K[0,1] N(1) K[17]"},
      {"IF NUMERIC S1 BYE", "K[1002] K[24] K[0,1] N(1) K[17]"},
      {"IF SPECIAL S1 BYE", "K[1002] K[25] K[0,1] N(1) K[17]"},
      {"IF STRCMP S1 \"x\" BYE", "K[1002] K[148] K[2] K[0,1] N(1) T\"x\" K[17]"},
      {"IF ZERO N1 BYE", "K[1002] K[26] K[0,0] N(1) K[17]"},
      // NOT twice: once for the compound form, once for its first part.
      {"IF NOT NOT SUCCESS AND FAILURE GOTO X",
       "K[1002] K[0xFFFF] K[0xFFFF] K[16] K[0xFFFC] K[5] K[87] W0005 K[88]"},
      {"IF NOT NOT SUCCESS GOTO X", "fail@18 #00"},  // a simple condition takes one NOT
      {"IF N1 EQ 1", "K[89] K[0,0] N(1) K[0xFFF9] N(1)"},
      {"IF N1 EQ 1 IF N2 EQ 2 BYE",
       "K[1002] K[0,0] N(1) K[0xFFF9] N(1) K[1002] K[0,0] N(2) K[0xFFF9] N(2) K[17]"},
      {"IF SUCCESS N1=2", "K[1002] K[16] K[1000] K[0,0] N(1) N(2)"},
      {"IF SUCCESS DONE:", "fail@13 #00"},  // a label is not a statement
      {"ELSE", "K[54]"},
      {"ELSE ; otherwise", "K[54]"},
      {"ELSE S1=\"x\"", "K[1003] K[1001] K[0,1] N(1) T\"x\""},
  });
}

TEST(ScriptGrammar, SharedOperandForms) {
  expect_all({
      // position, position-colour, box, box-colour, sep and the three colour forms
      {"ATSAY 1 2 (BLUE, WHITE) \"x\"", "K[13] N(1) N(2) K[1] K[15] T\"x\""},
      {"ATSCREEN 1, 2, 3 S1", "K[14] N(1) N(2) N(3) K[0,1] N(1)"},
      {"BOX 1, 2, 3, 4, (CONTRAST)", "K[15] N(1) N(2) N(3) N(4) K[17]"},
      {"COLOR 7", "K[22] N(7)"},
      {"COLOR (BLACK, LTGRAY)", "K[22] K[0] K[7]"},
      {"COLOR (YELLOW)", "K[22] K[14]"},
      {"COLOR (N1, 3)", "K[22] K[0,0] N(1) N(3)"},
      {"COLOR (WHITE, BLUE)", "fail@12 #00"},  // WHITE is no first colour
      {"COLOR (LTGREEN)", "K[22] K[7]"},       // LTGR matches first
      {"COLOR (LTGN)", "K[22] K[10]"},
      {"COLOR (TCONTRAST, DKGRAY)", "K[22] K[19] K[8]"},
      // on-off, on-off-or-str
      {"TRACE OFF", "K[157] K[0]"},
      {"SET ALARM S1", "K[141] K[5] K[0,1] N(1)"},
      {"SET ALARM \"x\"", "K[141] K[5] T\"x\""},
      // emulation, protocol, baud-rate, port
      {"EMULATE TTY", "K[55] K[0]"},
      {"EMULATE VIDTEX", "K[55] K[2]"},
      {"EMULATE VT52", "K[55] K[4]"},
      {"GETFILE KERMIT \"f\"", "K[85] K[1] T\"f\""},
      {"SEND ZMODEM", "K[140] K[9]"},
      {"SET BAUD 115K", "K[141] K[11] K[8]"},
      {"SET BAUD 19K", "K[141] K[11] K[5]"},
      {"SET BAUD 19.2", "K[141] K[11] K[5]"},
      {"SET BAUD S2", "K[141] K[11] K[0,1] N(2)"},
      {"SET BAUD 19200", "fail@14 #00"},
      {"SET PORT COM4", "K[141] K[65] K[3]"},
      {"SET PORT \"COM1\"", "K[141] K[65] T\"COM1\""},
      // file-modes, expr-list, var-list
      {"FOPENO \"f\" APPEND TEXT BINARY", "K[74] K[1] T\"f\" K[2] K[0] K[1]"},
      {"FATSAY 1, 2, 7, \"%d %s\" N1, S1",
       "K[65] N(1) N(2) N(7) T\"%d %s\" K[0,0] N(1) K[0,1] N(1)"},
      {"STRFMT S1, \"%d\"", "K[149] K[0,1] N(1) T\"%d\""},
      {"SCALL 3, N1 S2, V3", "K[137] N(3) K[0,0] N(1) K[0,1] N(2) K[0,2] N(3)"},
      // label-ref: computed targets, then a plain name with the marker
      {"GOSUB 7", "K[86] N(7)"},
      {"GOSUB \"NAME\"", "K[86] T\"NAME\""},
      {"GOSUB S1", "K[86] K[0,1] N(1)"},
      {"GOTO N5", "K[87] K[0,0] N(5)"},
      {"GOTO loop_1", "K[87] W0005 " + chars("LOOP_1")},
      {"GOTO ABCDEFGHIJ", "K[87] W0005 " + chars("ABCDEFGH")},
      {"GOTO V2LOOP", "fail@11 #00"},  // the variable V2, then LOOP left over
      {"ON ESCAPE GOSUB DONE", "K[117] K[1] K[1] W0005 " + chars("DONE")},
      {"ON SILENCE CLEAR", "K[117] K[2] K[0]"},
      {"WOPEN 1, 2, 3, 4, 7 DONE", "K[168] N(1) N(2) N(3) N(4) N(7) W0005 " + chars("DONE")},
      // percent-code, mask-name
      {"EBL S1 %O", "K[52] K[0,1] N(1) K[14]"},
      {"EBLS & mask , \"x\"", "K[53] K[15] NAME\"mask\" T\"x\""},
      {"EBLS & , \"x\"", "fail@6 #00"},
      // paren-arg
      {"TSINPUT (5) N1, N2, N3", "K[159] N(5) K[0,0] N(1) K[0,0] N(2) K[0,0] N(3)"},
      {"WHEN , \"a\" \"b\"", "K[166] T\"a\" T\"b\""},
  });
}

TEST(ScriptGrammar, SelectingTailsAndOptionGroups) {
  expect_all({
      {"STRCAT S1 \"x\"", "K[148] K[1] K[0,1] N(1) T\"x\""},
      {"STRCP S1 S2", "K[148] K[2] K[0,1] N(1) K[0,1] N(2)"},
      {"STRCPY S1 S2", "K[148] K[3] K[0,1] N(1) K[0,1] N(2)"},
      {"FCLOSEO", "K[68] K[1]"},
      {"FCLOI", "K[68] K[0]"},
      {"FRESTOREI", "K[79] K[0]"},
      {"FRESTOI", "K[79] K[0]"},
      {"FRESTO", "K[79] K[1]"},
      {"FGETC S1", "K[71] K[0] K[0,1] N(1)"},
      {"FPUTS \"x\"", "K[76] K[1] T\"x\""},
      {"FSAVEO POP", "K[81] K[1] K[2]"},
      {"FSAVI SHIFT", "K[81] K[0] K[1]"},
      {"CURON", "K[30] K[1]"},
      {"CUROFF", "K[30] K[0]"},
      {"CURONOFF", "fail@8 #00"},
      {"LOAD ALLOW \"f\"", "K[104] K[5] T\"f\""},
      {"STORE DEFAULTS", "K[147] K[4]"},
      {"SUSPEND UNTIL 1, 2", "K[153] K[1] N(1) N(2)"},
      {"OVERLAY CLEAR", "K[118] K[0]"},
      {"OVERLAY \"f\" NONE", "K[118] T\"f\""},
      {"DWINDOW 1, 2, 3, 4", "K[51] N(1) N(2) N(3) N(4)"},
      {"SET ASCII UP_LF CR_LF", "K[141] K[7] K[9] K[1]"},
      {"SET ASCII UP_Z SEND", "K[141] K[7] K[10] K[1]"},
      {"SET KERMIT 8QUOTE 38", "K[141] K[50] K[1] N(38)"},
      {"SET KERMIT BLOCK 3", "K[141] K[50] K[2] K[3]"},
      {"SET ZMODEM RECOVER OFF", "K[141] K[97] K[3] K[0]"},
      {"SET BACKUP OUT DELETE", "K[141] K[9] K[2] K[1]"},
      {"SET DIAL ECHO 1 \"x\"", "K[141] K[30] K[8] N(1) T\"x\""},
      {"SET ACCESS SCRIPT 2 \"f\"", "K[141] K[3] K[4] N(2) T\"f\""},
      {"SET SWRITE DOS", "K[141] K[84] K[2]"},
      {"SET OVENABLE 3", "K[141] K[106] N(3)"},
      {"SET RTS ON", "K[141] K[75] K[1]"},
      {"SET RTSD OFF", "K[141] K[76] K[0]"},
      {"SET CR CR", "K[141] K[25] K[0]"},
      {"RGET S1, 1, 2", "K[132] K[0,1] N(1) N(1) N(2)"},
      {"ENCRYPT S1, S2, \"k\" ALPHA", "K[56] K[0,1] N(1) K[0,1] N(2) T\"k\" K[2]"},
  });
}

// ---------------------------------------------------------------- order of alternatives

TEST(ScriptGrammar, ShorterKeywordsWinWhenTheirOperandsMatch) {
  expect_all({
      {"DO", "K[47]"},
      {"do ; DOS \"x\"", "K[47]"},
      {"DO X", "fail@4 #00"},
      {"DOS \"dir\"", "K[48] T\"dir\""},
      {"DOS \"dir\" WAIT", "K[48] T\"dir\" K[0xFFFF]"},
      {"DEC N1", "K[35] K[0,0] N(1)"},
      {"DECR S1,S2,S3", "K[36] K[0,1] N(1) K[0,1] N(2) K[0,1] N(3)"},
      {"DECRYPT S1,S2,S3", "K[36] K[0,1] N(1) K[0,1] N(2) K[0,1] N(3)"},
      {"DIR \"*.*\"", "K[41] T\"*.*\""},
      {"DIRE S1", "K[42] K[0,1] N(1)"},
      {"DIRECTORY S1, 3", "K[42] K[0,1] N(1) N(3)"},
      {"EBLS1 %A", "K[52] K[0,1] N(1) K[0]"},  // EBL with S1, not EBLS
      {"EBLS &name, S1", "K[53] K[15] NAME\"name\" K[0,1] N(1)"},
      {"PRINTER ON", "K[123] K[1] K[1]"},
      {"PRINTER \"x\"", "K[123] T\"x\""},
      {"PRINT \"x\"", "K[123] T\"x\""},
      {"PRIN S1", "K[123] K[0,1] N(1)"},
      {"LOG MARK ON", "K[106] K[3] K[1]"},
      {"LOG SUSPEND", "K[106] K[3]"},
      {"LOG MARK", "fail@8 #00"},  // MARK needs on-off
      {"ALLOW 99", "K[5] N(99)"},
      {"ALLO99", "fail@6 #00"},  // the digits are swallowed with the keyword
  });
}

TEST(ScriptGrammar, FopenTailAndModes) {
  expect_all({
      {"FOPENI \"f\"", "K[74] K[0] T\"f\""},
      {"FOPEI \"f\" TEXT", "K[74] K[0] T\"f\" K[0]"},
      {"FOPENO \"f\" BINA", "K[74] K[1] T\"f\" K[1]"},
      {"FOPENO \"f\" BIN", "fail@10 #00"},  // BINA is the shortest spelling
      {"FOPEO \"f\" APPENDING", "K[74] K[1] T\"f\" K[2]"},
      {"FOPENI \"f\" TEXT BINARY APPEND", "K[74] K[0] T\"f\" K[0] K[1] K[2]"},
      {"FOPENI \"f\" TEXT TEXT TEXT", "K[74] K[0] T\"f\" K[0] K[0] K[0]"},
      {"FOPENI \"f\" TEXT BIN APP TEXT", "fail@15 #00"},  // a fourth option word is left over
      {"FOPEN I \"f\"", "fail@7 #00"},                    // the tail goes against the keyword
  });
}

TEST(ScriptGrammar, SetOptionsWhoseOrderMatters) {
  expect_all({
      {"SET CR_I CR_LF", "K[141] K[26] K[1]"},  // CR is tried first and fails
      {"SET CR_INPUT CR", "K[141] K[26] K[0]"},
      {"SET COMM BIOS 3", "K[141] K[98] K[1] N(3)"},
      {"SET COMM BIOS", "K[141] K[98] K[1]"},
      {"SET COMM DIRECT 2", "K[141] K[98] K[0] N(2)"},
      {"SET COMM 3", "fail@10 #00"},
      {"SET COMM", "fail@8 #00"},
      {"SET 25", "K[141] K[1]"},
      {"SET 43 ; lines", "K[141] K[2]"},
      {"SET 25 1", "fail@8 #00"},
      {"SET CLOCK ON", "K[141] K[21] K[1]"},
      {"SET CLOC OFF", "K[141] K[21] K[0]"},
      {"SET CLOCK NEW", "K[141] K[21] K[2]"},
      {"SET CLOCK S1", "fail@9 #00"},  // not a string expression
  });
}

// ---------------------------------------------------------------- token bytes

TEST(ScriptGrammar, IfWithGotoOnOneLine) {
  const Parsed p = parse("IF SUCCESS GOTO DONE");
  ASSERT_TRUE(p.ok);
  const std::vector<uint8_t> want = {
      0x05, 0x01, 0xEA, 0x03,                         // head 1002
      0x05, 0x01, 0x10, 0x00,                         // SUCC
      0x05, 0x01, 0x57, 0x00,                         // nested head 87
      0x05, 0x00,                                     // label-reference marker
      0x05, 0x01, 'D',  0x00, 0x05, 0x01, 'O', 0x00,  // the label's characters
      0x05, 0x01, 'N',  0x00, 0x05, 0x01, 'E', 0x00};
  EXPECT_EQ(std::vector<uint8_t>(p.tokens().begin(), p.tokens().end()), want);
}

TEST(ScriptGrammar, SetAlarmOnBytes) {
  const Parsed p = parse("SET ALARM ON ; sound");
  ASSERT_TRUE(p.ok);
  const std::vector<uint8_t> want = {0x05, 0x01, 0x8D, 0x00, 0x05, 0x01,
                                     0x05, 0x00, 0x05, 0x01, 0x01, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(p.tokens().begin(), p.tokens().end()), want);
}

TEST(ScriptGrammar, VariableAndTextBytes) {
  const Parsed p = parse("S12=\"ab\"");
  ASSERT_TRUE(p.ok);
  const std::vector<uint8_t> want = {0x05, 0x01, 0xE9, 0x03,              // 1001
                                     0x05, 0x02, 0x00, 0x00, 0x01, 0x00,  // S
                                     0x01, 0x0C, 0x00, 0x00, 0x00,        // 12
                                     0x03, 0x02, 'a',  'b'};
  EXPECT_EQ(std::vector<uint8_t>(p.tokens().begin(), p.tokens().end()), want);
}

// 27 one-digit terms fill 254 bytes; with 28 the tokens do not fit, and the label
// alternative's head then replaces the overflow reason, so the line fails as syntax.
TEST(ScriptGrammar, LongestSumThatFits) {
  const Parsed fits = parse(one_digit_terms(27));
  ASSERT_TRUE(fits.ok);
  EXPECT_EQ(fits.result, 254);
  EXPECT_EQ(fits.word(2), 1000);

  const Parsed too_long = parse(one_digit_terms(28));
  EXPECT_FALSE(too_long.ok);
  EXPECT_EQ(too_long.tvect[0], kFailSyntax);
}

// Eight comparisons, three ZERO tests and GOTO with an 8-letter label: the label's last
// four characters do not fit, the repetition ends after four, the line still parses and
// its first byte is 0xFD. With one ZERO test less it fits exactly.
TEST(ScriptGrammar, FullTvectAtTheLabel) {
  const Parsed overflowed = parse(comparisons_and_zero_tests(3));
  ASSERT_TRUE(overflowed.ok);
  EXPECT_EQ(overflowed.result, 253);
  // Only the first byte is replaced; the head's other bytes and every later token stand.
  EXPECT_EQ(std::vector<uint8_t>(overflowed.tvect.begin(), overflowed.tvect.begin() + 4),
            (std::vector<uint8_t>{kFailOverflow, 0x01, 0xEA, 0x03}));
  EXPECT_EQ(render(overflowed.tokens().subspan(4)), comparisons_and_zero_tokens(3, "ABCD"));

  const Parsed exact = parse(comparisons_and_zero_tests(2));
  ASSERT_TRUE(exact.ok);
  EXPECT_EQ(exact.result, 256);
  EXPECT_EQ(render(exact.tokens()), "K[1002] " + comparisons_and_zero_tokens(2, "ABCDEFGH"));
}

// ---------------------------------------------------------------- nesting budget

// Each bracket of a numeric expression costs 58 units (num-expr, operand, the operand's
// group, paren-expr); 33 brackets run out, and so do 42 around a condition (from 32 on).
// The deepest nests that fit are parsed in memo_test.cc, where the plain engine's
// exponential time is measured against the memo's.
TEST(ScriptGrammar, BudgetRunsOutInDeepBrackets) {
  const std::string deep_expr = "N1=" + std::string(33, '(') + "1" + std::string(33, ')');
  const std::string deep_cond = "WHILE " + std::string(42, '(') + "SUCCESS" + std::string(42, ')');
  expect_all({
      {deep_expr.c_str(), "fail@36 #FF"},
      {deep_cond.c_str(), "fail@48 #FF"},
  });
}

}  // namespace
