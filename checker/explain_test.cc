// Tests of the explanations: every code's anchor is its heading on the page, the URI
// is the installed page, and the text keeps its width and its parts.
#include "checker/explain.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Explain, AnchorsAndTheInstalledPage) {
  struct Case {
    checker::Code code;
    const char* anchor;
  };
  for (const Case& c : {Case{checker::Code::TQ101, "tq101-syntax-error"},
                        Case{checker::Code::TQ201, "tq201-undefined-label"},
                        Case{checker::Code::TQ901, "tq901-malformed-token-vector"}}) {
    SCOPED_TRACE(c.anchor);
    EXPECT_EQ(checker::explanation_anchor(checker::code_info(c.code)), c.anchor);
    EXPECT_EQ(checker::explanation_uri(checker::code_info(c.code)),
              std::string("file://") + TAVIQ_INSTALL_FULL_DOCDIR + "/taviq-check.md#" + c.anchor);
  }
  EXPECT_EQ(checker::codes_page(), std::string(TAVIQ_INSTALL_FULL_DOCDIR) + "/taviq-check.md");
}

TEST(Explain, EveryCodeHasEveryPartWithinTheWidth) {
  for (const checker::CodeInfo& info : checker::kCodes) {
    SCOPED_TRACE(info.id);
    const std::string text = checker::explanation_text(info.code);
    EXPECT_EQ(text.rfind(std::string(info.id) + " " + info.name + " (", 0), 0u);
    for (const char* part : {"\nWhy it matters:\n", "\nExample:\n", "\nFix:\n", "\nSilencing it:\n",
                             "disable-file=", "--exclude="}) {
      EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    EXPECT_NE(text.find("disable=" + std::string(info.id)), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - checker::codes_page().size() - 1),
              checker::codes_page() + "\n");
    // An example's own line may be as long as it is; the rest keeps the width.
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = text.substr(start, end - start);
      const bool example = line.rfind("    ", 0) == 0;
      EXPECT_TRUE(example || line.size() <= 79u) << line;
    }
    EXPECT_EQ(start, text.size()) << "ends with a line end";
    // The example is checked: the code it is for is among what taviq-check says.
    if (info.example != nullptr) {
      EXPECT_NE(text.find(std::string("[") + info.id + "]"), std::string::npos);
    }
  }
}

}  // namespace
