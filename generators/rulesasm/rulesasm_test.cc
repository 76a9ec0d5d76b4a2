// Tests of the rule assembler on small sources, its error messages and the read-back.

#include "generators/rulesasm/rulesasm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The smallest complete source: two phonemes, one rule per letter, the digits.
std::string tiny_source(const std::string& letter_a_rules = "  1 A - AA\n") {
  std::string s = "letter-index\ndigit-index\nphonemes 2\n  0 AH AA\n  1 (space) (space)\n";
  s += "letter A " +
       std::to_string(std::count(letter_a_rules.begin(), letter_a_rules.end(), '\n')) + "\n" +
       letter_a_rules;
  for (char c = 'B'; c <= 'Z'; ++c) s += std::string("letter ") + c + " 1\n  1 " + c + " - AA\n";
  s += "end\ndigits 10\n";
  for (char d = '0'; d <= '9'; ++d) s += std::string("  ") + d + " " + d + " - (space)\n";
  return s;
}

std::string assemble_error(const std::string& source) {
  RulesAssembly a;
  std::string error;
  EXPECT_FALSE(assemble_rules(source, "t.rules", &a, &error));
  return error;
}

TEST(Rulesasm, AssemblesRecordsByHand) {
  RulesAssembly a;
  std::string error;
  ASSERT_TRUE(assemble_rules(tiny_source("  1 AB 4E1 AA (space) unused:2\n  2 A - (none)\n"),
                             "t.rules", &a, &error))
      << error;
  auto slice = [&](size_t from, size_t count) {
    return std::vector<uint8_t>(a.bytes.begin() + static_cast<long>(from),
                                a.bytes.begin() + static_cast<long>(from + count));
  };
  EXPECT_EQ(a.layout.letter_index, 0);
  EXPECT_EQ(a.layout.digit_index, 52);
  EXPECT_EQ(a.layout.phoneme_table, 72);
  // phoneme 0 at 72: 02 'A' 'H' 02 'A' 'A'; phoneme 1 at 78: 01 ' ' 01 ' '
  EXPECT_EQ(slice(72, 10), (std::vector<uint8_t>{2, 'A', 'H', 2, 'A', 'A', 1, ' ', 1, ' '}));
  EXPECT_EQ(a.layout.letter_records, 82);
  // AB 4E1 AA (space) + 2 unused: 2+1+2+1+3+4+2+2 = 17 bytes
  EXPECT_EQ(slice(82, 17),
            (std::vector<uint8_t>{17, 0, 2, 'A', 'B', 3, 4, 'E', 1, 72, 0, 78, 0, 0, 0, 0, 0}));
  // A - (none): 2+1+1+1+1+2 = 8 bytes
  EXPECT_EQ(slice(99, 8), (std::vector<uint8_t>{8, 0, 1, 'A', 1, 0, 0, 0}));
  EXPECT_EQ(a.records_per_letter[0], 2);
  EXPECT_EQ(a.letter_record_count, 27);
  // 25 more letters of 10 bytes each, then the end word and ten digit records of 10
  EXPECT_EQ(a.layout.end_word, 107 + 25 * 10);
  EXPECT_EQ(read_word(a.bytes, a.layout.end_word), 0);
  EXPECT_EQ(a.layout.digit_records, a.layout.end_word + 2);
  EXPECT_EQ(a.layout.size, a.layout.digit_records + 100);
  EXPECT_EQ(read_word(a.bytes, 0), 82);                                 // A
  EXPECT_EQ(read_word(a.bytes, 2), 107);                                // B
  EXPECT_EQ(read_word(a.bytes, 50), 107 + 240);                         // Z
  EXPECT_EQ(read_word(a.bytes, 52 + 18), a.layout.digit_records + 90);  // 9
}

TEST(Rulesasm, ErrorsNameFileAndLine) {
  struct Case {
    const char* name;
    std::string source;
    std::string want;
  };
  const std::string base = tiny_source();
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = base;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  const std::vector<Case> cases{
      {"unknown code", replace("  1 A - AA\n", "  1 A - ZZ\n"),
       "t.rules:7: unknown driver code 'ZZ'"},
      {"pattern letter", replace("  1 A - AA\n", "  1 B - AA\n"),
       "t.rules:7: pattern of letter A must begin with it"},
      {"place", replace("  1 A - AA\n", "  2 A - AA\n"), "t.rules:7: rule place 2 should be 1"},
      {"count", replace("letter A 1\n", "letter A 2\n"),
       "t.rules:6: letter A says 2 rules, found 1"},
      {"context byte", replace("  1 A - AA\n", "  1 A 6 AA\n"),
       "t.rules:7: context byte '6' is not a code 1-5 or a letter"},
      {"long context", replace("  1 A - AA\n", "  1 A 4EE1 AA\n"),
       "t.rules:7: context must have 1 to 3 bytes"},
      {"too many phonemes", replace("  1 A - AA\n", "  1 A - AA AA AA AA AA\n"),
       "t.rules:7: at most 4 phonemes"},
      {"letter order", replace("letter B 1\n  1 B - AA\n", ""),
       "t.rules:8: expected letter B, found C"},
      {"duplicate code", replace("  1 (space) (space)\n", "  1 AH AA\n"),
       "t.rules:5: driver code 'AA' used twice"},
      {"missing end", replace("end\n", ""), "t.rules:58: expected 'end', found 'digits'"},
      {"digit context", replace("  3 3 - (space)\n", "  3 3 4 (space)\n"),
       "t.rules:63: a digit record has the context -"},
      {"trailing", base + "more\n", "t.rules:70: unexpected 'more'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(assemble_error(c.source), c.want);
  }
}

TEST(Rulesasm, DumpReadsBytesBackIntoTheSameTable) {
  std::ifstream in(TALK_RULES_PATH);
  std::ostringstream source;
  source << in.rdbuf();
  RulesAssembly first;
  std::string error;
  ASSERT_TRUE(assemble_rules(source.str(), "talk.rules", &first, &error)) << error;
  std::string text;
  ASSERT_TRUE(dump_rules(first.bytes, first.layout, &text, &error)) << error;
  EXPECT_NE(text.find("\nletter L 5\n"
                      "   1  LAS     43    L EH S\n"
                      "   2  LO      C3    L OW\n"
                      "   3  LEAD    -     (none)  unused:2\n"),
            std::string::npos)
      << text;
  RulesAssembly second;
  ASSERT_TRUE(assemble_rules(text, "dump", &second, &error)) << error;
  EXPECT_EQ(second.bytes, first.bytes);
}

TEST(Rulesasm, DumpRefusesBrokenBytes) {
  RulesAssembly a;
  std::string error;
  ASSERT_TRUE(assemble_rules(tiny_source(), "t.rules", &a, &error)) << error;
  std::vector<uint8_t> bytes = a.bytes;
  bytes[a.layout.letter_index + 2] ^= 1;  // B's index entry off by one
  std::string text;
  EXPECT_FALSE(dump_rules(bytes, a.layout, &text, &error));
  EXPECT_NE(error.find("letter index of B"), std::string::npos) << error;
}

TEST(Rulesasm, IncludeOpensWithTheGeneratedLine) {
  RulesAssembly a;
  std::string error;
  ASSERT_TRUE(assemble_rules(tiny_source(), "t.rules", &a, &error)) << error;
  const std::string include = rules_include(a, "t.rules");
  EXPECT_EQ(include.substr(0, include.find('\n')),
            "// Generated by rulesasm from t.rules. Do not edit.");
  EXPECT_NE(include.find("// t.rules:7: 1 A - AA\n    0x0a, 0x00, 0x01, 0x41,"), std::string::npos)
      << include;
}

}  // namespace
