// Tests of a document's analysis: its blocks and labels, as the checks' events give
// them, on small documents.
#include "lsp/analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lsp {
namespace {

// The blocks as text: "code open-close" for a closed block, "code open-close open"
// for one left open, children in brackets.
std::string blocks_text(const std::vector<Block>& blocks) {
  std::string text;
  for (const Block& b : blocks) {
    if (!text.empty()) text += ' ';
    text += std::to_string(b.code) + " " + std::to_string(b.open_line) + "-" +
            std::to_string(b.close_line) + (b.closed ? "" : " open");
    if (!b.children.empty()) text += " [" + blocks_text(b.children) + "]";
  }
  return text;
}

std::string sites_text(const std::vector<LabelSite>& sites) {
  std::string text;
  for (const LabelSite& site : sites) {
    text += site.name + "@" + std::to_string(site.line) + ":" + std::to_string(site.begin) + "-" +
            std::to_string(site.end) + " ";
  }
  return text;
}

TEST(Analysis, BlocksAndLabelsFromTheChecks) {
  struct Case {
    const char* what;
    const char* text;
    const char* blocks;
    const char* definitions;
    const char* references;
  };
  const Case cases[] = {
      {"IF ELSE ENDIF: the IF ends on the line before the ELSE",
       "IF SUCCESS\r\nBYE\r\nELSE\r\nQUIT\r\nENDIF\r\n", "89 0-1 54 2-4", "", ""},
      {"nested, the inner left open with the outer", "DO\r\nWHILE N1 LT 3\r\nINC N1\r\n",
       "47 0-3 open [167 1-3 open]", "", ""},
      {"a closer that overlaps closes nothing", "DO\r\nENDWHILE\r\nUNTIL SUCCESS\r\n", "47 0-2", "",
       ""},
      {"a closer with nothing open", "ENDIF\r\nDO\r\nUNTIL SUCCESS\r\n", "47 1-2", "", ""},
      {"CASE inside SWITCH", "SWITCH N1\r\nCASE 1\r\nENDCASE\r\nENDSWITCH\r\n", "154 0-3 [18 1-2]",
       "", ""},
      {"labels cut to 8 and in upper case, a jump after its keyword",
       "  Longlabel9:\r\nGOTO longlabel\r\nGOSUB Other\r\n", "", "LONGLABE@0:2-12 ",
       "LONGLABE@1:5-14 OTHER@2:6-11 "},
      {"a computed target names no label", "GOTO S1\r\nLOOP:\r\n", "", "LOOP@1:0-4 ", ""},
      {"comments and failed lines count as lines", "; x\r\nQQQ\r\nDO\r\n", "47 2-3 open", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    checker::ParseCache cache;
    const std::string text = c.text;
    const LineIndex index(text);
    const Analysis a = analyse(text, index, cache);
    EXPECT_EQ(blocks_text(a.blocks), c.blocks);
    EXPECT_EQ(sites_text(a.definitions), c.definitions);
    EXPECT_EQ(sites_text(a.references), c.references);
    EXPECT_EQ(a.lines.size(), index.count());
  }
}

// The analysis leaves the checks' tables as it found them emptied, so a check of
// another document that follows starts clean.
TEST(Analysis, TwoDocumentsInTurnDoNotMix) {
  checker::ParseCache cache;
  const std::string first = "DO\r\nDO\r\n";
  const std::string second = "UNTIL SUCCESS\r\n";
  (void)analyse(first, LineIndex(first), cache);
  const Analysis a = analyse(second, LineIndex(second), cache);
  EXPECT_TRUE(a.blocks.empty());
}

}  // namespace
}  // namespace lsp
