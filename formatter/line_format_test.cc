// One line in the canonical layout: blanks, keywords, comments, depth, the limit, and
// the lines left as written.
#include "formatter/line_format.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "compiler/bench_script.h"
#include "formatter/keyword_spelling.h"
#include "grammar/script_lines.h"
#include "grammar/statements.h"

namespace formatter {
namespace {

std::string bytes_of(const FormattedLine& line) {
  return std::string(reinterpret_cast<const char*>(line.text.data()), line.length);
}

std::string format(const std::string& raw, const FormatOptions& options, uint16_t* depth,
                   LineOutcome* outcome) {
  FormattedLine line;
  format_line({reinterpret_cast<const uint8_t*>(raw.data()), raw.size()}, options, depth, &line);
  *outcome = line.outcome;
  return line.outcome == LineOutcome::kFormatted ? bytes_of(line) : raw;
}

// The cases of layout write their keywords as the catalogue spells them in full.
constexpr FormatOptions kKeywordsAsWritten{.keywords = KeywordStyle::kKeep};

struct Case {
  const char* name;
  std::string raw;
  uint16_t depth;
  std::string want;
  uint16_t depth_after;
  LineOutcome outcome = LineOutcome::kFormatted;
};

void run_cases(const std::vector<Case>& cases, const FormatOptions& options) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint16_t depth = c.depth;
    LineOutcome outcome{};
    EXPECT_EQ(format(c.raw, options, &depth, &outcome), c.want);
    EXPECT_EQ(outcome, c.outcome);
    EXPECT_EQ(depth, c.depth_after);
  }
}

TEST(LineFormat, BlanksFollowOneRule) {
  run_cases(
      {
          {"assignment gets blanks around operators", "N1=N2+3*(N4-1)", 0, "N1 = N2 + 3 * (N4 - 1)",
           0},
          {"doubled blanks around operators become one", "N1  =   N2  +  3", 0, "N1 = N2 + 3", 0},
          {"a sign after an operator keeps to its number", "N1 = - 5", 0, "N1 = -5", 0},
          {"a sign after a bracket", "N1 = ( -5 + N2)", 0, "N1 = ( -5 + N2)", 0},
          {"a sign after a relation word", "IF N1 GE - 5 GOTO X", 0, "IF N1 GE -5 GOTO X", 0},
          {"no blank before a comma, one after", "BOX 1 ,2,3 ,  4,7", 0, "BOX 1, 2, 3, 4, 7", 0},
          {"a blank beside a bracket stays as written", "COLOR ( BLUE,WHITE )", 0,
           "COLOR ( BLUE, WHITE )", 0},
          {"no blank beside a bracket stays absent", "COLOR (BLUE,WHITE)", 0, "COLOR (BLUE, WHITE)",
           0},
          {"a run of blanks between words becomes one", "SET   ALARM    ON", 0, "SET ALARM ON", 0},
          {"quoted text is never touched", "MESSAGE  \"a  ;  b\"&S1", 0, "MESSAGE \"a  ;  b\" & S1",
           0},
          {"a backquote keeps the string open", "MESSAGE \"a`\"; b\"", 0, "MESSAGE \"a`\"; b\"", 0},
          {"a keyword glued to its string stays glued", "MESSAGE\"x\"", 0, "MESSAGE\"x\"", 0},
          {"trailing blanks go", "HANGUP   ", 0, "HANGUP", 0},
          {"a trailing comment one blank after the code", "HANGUP      ;  bye   ", 0,
           "HANGUP ;  bye", 0},
          {"a comment glued to the code gets its blank", "HANGUP; bye", 0, "HANGUP ; bye", 0},
          {"tabs read as taviq reads them", "\tN1=1\t; c", 0, "N1 = 1 ; c", 0},
      },
      kKeywordsAsWritten);
}

TEST(LineFormat, DepthFromTheBlockStatements) {
  run_cases(
      {
          {"IF opens", "IF FOUND", 0, "IF FOUND", 1},
          {"a body is indented", "HANGUP", 2, "        HANGUP", 2},
          {"ELSE closes and opens", "ELSE", 1, "ELSE", 1},
          {"ENDIF closes", "  ENDIF", 1, "ENDIF", 0},
          {"UNTIL closes DO", "UNTIL FOUND", 1, "UNTIL FOUND", 0},
          {"CASE inside SWITCH opens", "CASE 1", 1, "    CASE 1", 2},
          {"a closer with nothing open stays at 0", "ENDIF", 0, "ENDIF", 0},
          {"an IF with its statement opens nothing", "IF FOUND HANGUP", 1, "    IF FOUND HANGUP",
           1},
          {"a label at column 1", "    LOOP1:", 3, "LOOP1:", 3},
          {"a label keeps the blank before its colon", "  LOOP1  :", 0, "LOOP1 :", 0},
          {"a comment line at the depth", "   ; note   ", 1, "    ; note", 1},
          {"a starred comment line", "* note", 1, "    * note", 1},
          {"a blank line is empty", "      ", 2, "", 2},
      },
      kKeywordsAsWritten);
}

TEST(LineFormat, IndentWidthIsAnOption) {
  run_cases({{"two blanks", "HANGUP", 2, "    HANGUP", 2}},
            FormatOptions{.indent = 2, .keywords = KeywordStyle::kKeep});
  run_cases({{"none", "HANGUP", 2, "HANGUP", 2}},
            FormatOptions{.indent = 0, .keywords = KeywordStyle::kKeep});
}

TEST(LineFormat, KeywordsInTheChosenStyle) {
  const std::string hangup = "HANGUP";
  const std::string alarm = "ALARM";
  run_cases(
      {
          {"full spelling", "hang", 0, hangup, 0},
          {"a longer spelling to the full one", "HANGUPX", 0, hangup, 0},
          {"a SET option too", "set alar on", 0, "SET " + alarm + " on", 0},
          {"a keyword matched exactly is only upper-cased", "do", 0, "DO", 1},
          {"operands keep their case", "message \"x\" & s1", 0, "MESSAGE \"x\" & s1", 0},
          {"an IF with a statement: only IF", "if found hang", 0, "IF found hang", 0},
          {"a keyword before a caret, proven all the same", "HANG^X", 0, "HANGUP^X", 0},
      },
      FormatOptions{});
  run_cases({{"short form", "HANGUP", 0, "HANG", 0},
             {"short SET option", "SET ALARM ON", 0, "SET ALAR ON", 0}},
            FormatOptions{.keywords = KeywordStyle::kShort});
  run_cases({{"kept as written", "hangup", 0, "hangup", 0},
             {"kept, blanks still laid out", "mess   \"a\"&s1", 0, "mess \"a\" & s1", 0}},
            FormatOptions{.keywords = KeywordStyle::kKeep});
}

TEST(LineFormat, LinesLeftAsWritten) {
  const std::string long_comment = "HANGUP ;" + std::string(247, 'x');  // 255 characters
  run_cases(
      {
          {"a syntax error", "  N1 = = 2  ", 1, "  N1 = = 2  ", 1, LineOutcome::kSyntaxError},
          {"taviq reads more than 256 characters as two lines", "; " + std::string(255, 'x'), 0,
           "; " + std::string(255, 'x'), 0, LineOutcome::kTooLong},
          {"a tab that passes 256", std::string(250, 'x') + "\tN", 0, std::string(250, 'x') + "\tN",
           0, LineOutcome::kTooLong},
          {"a NUL", std::string("HANG\0UP", 7), 0, std::string("HANG\0UP", 7), 0,
           LineOutcome::kTooLong},
          {"exactly 256 after the indent is cut to fit", long_comment, 1, " " + long_comment, 1},
          {"a label character that an operator blank would split", "GOTO A^B", 0, "GOTO A^B", 0},
      },
      kKeywordsAsWritten);
}

// A line in the layout but for one slip, late in it: a laid-out line is taken as it
// stands without being written out, and each slip must still be seen and laid out.
TEST(LineFormat, OneSlipInALaidOutLine) {
  run_cases(
      {
          {"two blanks before an operator", "N1 = N2 +  3", 0, "N1 = N2 + 3", 0},
          {"no blank after an operator", "N1 = N2 +3", 0, "N1 = N2 + 3", 0},
          {"a blank before a comma", "BOX 1, 1, 10 , 40, (LTCYAN)", 0, "BOX 1, 1, 10, 40, (LTCYAN)",
           0},
          {"two blanks before a comma", "BOX 1, 1, 10  , 40, (LTCYAN)", 0,
           "BOX 1, 1, 10, 40, (LTCYAN)", 0},
          {"two blanks after a sign", "N1 = N2 * -  5", 0, "N1 = N2 * -5", 0},
          {"no blank after a comma", "BOX 1, 1, 10,40, (LTCYAN)", 0, "BOX 1, 1, 10, 40, (LTCYAN)",
           0},
          {"a blank after a sign", "N1 = N2 * - 5", 0, "N1 = N2 * -5", 0},
          {"two blanks between words", "SET ALARM  ON", 0, "SET ALARM ON", 0},
          {"a SET option not in full", "SET ALAR ON", 0, "SET ALARM ON", 0},
          {"an operand word keeps its case", "SET ALARM on", 0, "SET ALARM on", 0},
          {"one trailing blank", "HANGUP ", 0, "HANGUP", 0},
          {"a trailing blank after operands", "MESSAGE \"x\" & S1 ", 0, "MESSAGE \"x\" & S1", 0},
          {"two blanks before the comment", "HANGUP  ; bye", 0, "HANGUP ; bye", 0},
          {"a trailing blank after the comment", "HANGUP ; bye ", 0, "HANGUP ; bye", 0},
          {"a comment glued to the code", "N1 = 2; two", 0, "N1 = 2 ; two", 0},
          {"a label with two blanks before its colon", "LOOP1  :", 0, "LOOP1 :", 0},
          {"a label with a trailing blank", "LOOP1: ", 0, "LOOP1:", 0},
          {"laid out, the indent is still made", "HANGUP", 1, "    HANGUP", 1},
          {"laid out with a comment", "N1 = N2 + 3 ; c", 0, "N1 = N2 + 3 ; c", 0},
      },
      FormatOptions{});
  run_cases({{"a full spelling in the short style", "SET ALARM ON", 0, "SET ALAR ON", 0},
             {"laid out in the short style", "HANG ; bye", 0, "HANG ; bye", 0}},
            FormatOptions{.keywords = KeywordStyle::kShort});
}

// A keyword of the length of the layout's spelling but one letter off in case: the
// first and last letters are where a slip in the comparison would not see it.
TEST(LineFormat, KeywordOneLetterOffInCase) {
  run_cases(
      {
          {"the first letter", "hANGUP", 0, "HANGUP", 0},
          {"the last letter", "HANGUp", 0, "HANGUP", 0},
          {"the last letter of a SET option", "SET ALARm ON", 0, "SET ALARM ON", 0},
          {"the first letter of a block keyword", "eNDIF", 1, "ENDIF", 0},
      },
      FormatOptions{});
}

// A tab or a NUL at every place of lines of every length up to past two eight-byte
// words: a tab reads as the blanks to the next stop of eight, a NUL leaves the line as
// written.
TEST(LineFormat, TabOrNulAtEveryPlace) {
  for (size_t length = 0; length <= 20; ++length) {
    for (size_t at = 0; at <= length; ++at) {
      const std::string text(length, 'x');
      const std::string head = "MESSAGE \"" + text.substr(0, at);
      const std::string tail = text.substr(at) + "\"";
      SCOPED_TRACE(head + "|" + tail);
      uint16_t depth = 0;
      LineOutcome outcome{};
      const std::string tabbed = format(head + "\t" + tail, FormatOptions{}, &depth, &outcome);
      EXPECT_EQ(outcome, LineOutcome::kFormatted);
      const std::string expanded = head + std::string(8 - head.size() % 8, ' ') + tail;
      EXPECT_EQ(tabbed, expanded);
      format(head + std::string(1, '\0') + tail, FormatOptions{}, &depth, &outcome);
      EXPECT_EQ(outcome, LineOutcome::kTooLong);
    }
  }
}

// Formatting what the formatter wrote changes nothing.
TEST(LineFormat, FormattedLinesStay) {
  for (const char* raw : {"N1=N2+3*(N4-1)", "  IF N1 GE 5 GOTO X ; c", "COLOR ( BLUE,WHITE )",
                          "SET ALARM ON", "GOTO A^B"}) {
    SCOPED_TRACE(raw);
    uint16_t depth = 1;
    LineOutcome outcome{};
    const std::string once = format(raw, FormatOptions{}, &depth, &outcome);
    depth = 1;
    EXPECT_EQ(format(once, FormatOptions{}, &depth, &outcome), once);
  }
}

// The quick test of a laid-out line against the layout written out, on a line of
// every statement and SET option and the benchmark's block, each laid out and then
// changed by one character at every place (a blank put in, a character taken out, a
// letter's case turned): wherever the line parses, the quick test takes it as it
// stands exactly where the first layout would write it so. Taking a line it should not
// would leave it unformatted (and formatting it again would not show it); missing one
// only costs time, but is pinned too.
TEST(LineFormat, QuickTestOfALaidOutLineIsTheLayoutsOwn) {
  std::vector<std::string> seeds;
  for (const auto& c : script_lines::kStatements) seeds.emplace_back(c.line);
  for (const auto& c : script_lines::kSetOptions) seeds.emplace_back(c.line);
  std::string block;
  bench_script::append_block(&block, 7);
  for (size_t at = 0; at < block.size();) {
    const size_t end = block.find("\r\n", at);
    seeds.push_back(block.substr(at, end - at));
    at = end + 2;
  }
  seeds.insert(seeds.end(),
               {"N1 = -N2 + (-3) * - 4", "N1 = N2 EQ -1", "GOTO A^B", "N1 = N2 ^ 2", "N1 = 2 ; c",
                "LOOP1:", "TRANSMIT \"a`\"b\" & S1, 13", "SET ALARM ON ; x",
                "IF NOT N1 GE -2 GOTO X", "PAUSE -1", "BOX -1, 1, 10, 40, (LTCYAN)"});
  size_t taken = 0;
  size_t checked = 0;
  for (const FormatOptions options :
       {FormatOptions{}, FormatOptions{.keywords = KeywordStyle::kShort}, kKeywordsAsWritten}) {
    for (const std::string& seed : seeds) {
      uint16_t depth = 0;
      FormattedLine laid;
      format_line({reinterpret_cast<const uint8_t*>(seed.data()), seed.size()}, options, &depth,
                  &laid);
      const std::string line = laid.outcome == LineOutcome::kFormatted ? bytes_of(laid) : seed;
      std::vector<std::string> lines = {line};
      for (size_t at = 0; at <= line.size(); ++at) {
        lines.push_back(line.substr(0, at) + " " + line.substr(at));
        if (at == line.size()) break;
        lines.push_back(line.substr(0, at) + line.substr(at + 1));
        const unsigned char ch = static_cast<unsigned char>(line[at]);
        if (std::isalpha(ch)) {
          const char turned =
              static_cast<char>(std::isupper(ch) ? std::tolower(ch) : std::toupper(ch));
          lines.push_back(line.substr(0, at) + turned + line.substr(at + 1));
        }
      }
      for (const std::string& text : lines) {
        const LaidOutCheck check =
            check_laid_out({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, options);
        if (!check.parsed) continue;
        ++checked;
        taken += check.taken_at_once ? 1 : 0;
        EXPECT_EQ(check.taken_at_once, check.first_layout_as_written)
            << "\"" << text << "\" keywords " << static_cast<int>(options.keywords);
      }
    }
  }
  EXPECT_GT(checked, 10000u);
  EXPECT_GT(taken, 1000u);
}

}  // namespace
}  // namespace formatter
