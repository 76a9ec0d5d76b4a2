// The server's language facts and findings as they come from the catalogue, the
// grammar and the checker themselves.
#include "lsp/language_facts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "grammar/engine.h"
#include "grammar/script_grammar.h"
#include "lsp/checker_link.h"

namespace lsp {
namespace {

TEST(LanguageFacts, CatalogueEntriesAndListedValues) {
  const LanguageFacts& f = language_facts();
  // The ASSERT stops the test here when the code is missing, before at() would throw on it.
  ASSERT_TRUE(f.statements.count(87));
  EXPECT_EQ(f.statements.at(87).keyword, "GOTO");
  EXPECT_FALSE(f.statements.at(87).documentation.empty());
  EXPECT_EQ(f.statements.count(0), 0u);  // a label line has no keyword to complete
  ASSERT_TRUE(f.set_options.count(5));
  EXPECT_EQ(f.set_options.at(5).keyword, "ALAR");
  ASSERT_TRUE(f.option_values.count(5));
  EXPECT_EQ(f.option_values.at(5), (std::vector<std::string>{"ON", "OFF"}));
  // Splitting a summary at "/" can yield empty words, which must not reach the completion list; a
  // failure prints the option's sub-code.
  for (const auto& [sub, values] : f.option_values) {
    for (const std::string& v : values) EXPECT_FALSE(v.empty()) << sub;
  }
  EXPECT_NE(std::find(f.colour_statements.begin(), f.colour_statements.end(), 22),
            f.colour_statements.end());
}

// Every colour name the server offers is one the grammar reads inside brackets.
TEST(LanguageFacts, ColourNamesAreTheGrammarsOwn) {
  const LanguageFacts& f = language_facts();
  // The exact count makes a colour added to or lost from the generated list show up here, and
  // keeps the loop below from passing on an empty list.
  ASSERT_EQ(f.colours.size(), 20u);
  for (const std::string& colour : f.colours) {
    SCOPED_TRACE(colour);
    const std::string line = "COLOR (" + colour + ")";
    std::array<uint8_t, 256> tvect{};
    uint16_t length = 0;
    ASSERT_TRUE(PARSE_STATEMENT(reinterpret_cast<const uint8_t*>(line.c_str()), tvect.data(), 256,
                                script_grammar(), 0, &length));
    // The statement code is read from bytes 2 and 3 of the parse output, low byte first: 22 and 0
    // give 22, the code that the test above expects among the colour statements.
    EXPECT_EQ(tvect[2] | (tvect[3] << 8), 22);
  }
}

// The script has one fault of each kind, on zero-based lines: the unknown statement on 1, the jump
// to a missing label on 2, the second START on 3.
TEST(CheckerLink, FindingsOfTaviqCheckWithRangesAndRelatedPlaces) {
  checker::ParseCache cache;
  const std::vector<Finding> found =
      check_with_taviq("START:\r\nFOO BAR\r\nGOTO NOWHERE\r\nSTART:\r\n", cache);
  std::vector<std::string> codes;
  // Code and line are joined so that one search checks both. The searches allow other findings in
  // any order.
  for (const Finding& f : found) codes.push_back(f.code + "@" + std::to_string(f.line));
  EXPECT_NE(std::find(codes.begin(), codes.end(), "TQ101@1"), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), "TQ201@2"), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), "TQ202@3"), codes.end());
  for (const Finding& f : found) {
    EXPECT_LE(f.begin, f.end);
    if (f.code == "TQ202") {
      // Must hold before related[0] is read, as indexing an empty vector is undefined.
      ASSERT_FALSE(f.related.empty());
      EXPECT_EQ(f.related[0].line, 0u);  // the first definition
    }
    if (f.code == "TQ201") {
      EXPECT_EQ(f.severity, "warning");
    }
  }
}

}  // namespace
}  // namespace lsp
