// Did-you-mean: the edit distance, its limit and the one nearest spelling.
#include "checker/suggest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checker/explanation_link.h"

namespace checker {
namespace {

TEST(Suggest, EditDistance) {
  struct Case {
    const char* a;
    const char* b;
    size_t limit;
    size_t want;
  };
  for (const Case& c : {
           Case{"MESSAGE", "MESSAGE", 2, 0},
           Case{"message", "MESSAGE", 2, 0},   // letters in either case
           Case{"MESAGE", "MESSAGE", 2, 1},    // a deletion
           Case{"MESSSAGE", "MESSAGE", 2, 1},  // an insertion
           Case{"MASSAGE", "MESSAGE", 2, 1},   // a substitution
           Case{"MSESAGE", "MESSAGE", 2, 1},   // two neighbours swapped
           Case{"HNAGUP", "HANGUP", 2, 1}, Case{"", "GOTO", 9, 4}, Case{"GOTO", "", 9, 4},
           Case{"ABCDEFG", "GOTO", 2, 3},  // past the limit: limit + 1
           Case{"XY", "MESSAGE", 2, 3},    // lengths alone too far apart
       }) {
    SCOPED_TRACE(std::string(c.a) + " -> " + c.b);
    EXPECT_EQ(edit_distance(c.a, c.b, c.limit), c.want);
  }
  const std::string long_word(65, 'A');
  EXPECT_EQ(edit_distance(long_word, long_word, 2), 3u);  // too long to compare
}

TEST(Suggest, NearestSpelling) {
  struct Case {
    const char* word;
    const char* want;
  };
  for (const Case& c : {
           Case{"MESAGE", "MESSAGE"},
           Case{"mesage", "MESSAGE"},
           Case{"HANUP", "HANGUP"},
           Case{"GOOT", "GOTO"},  // a swap within the four-letter limit
           Case{"MESSAGE", ""},   // a real spelling: nothing to suggest
           Case{"XYZZYQ", ""},    // nothing near
           Case{"Q", ""},
       }) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(std::string(suggest_statement(c.word)), c.want);
  }
  // Two at the same distance: no sure suggestion.
  const std::vector<std::string_view> pair = {"ABCD", "ABCE"};
  EXPECT_EQ(nearest("ABCF", pair), "");
  const std::vector<std::string_view> one = {"ABCD", "WXYZ"};
  EXPECT_EQ(nearest("ABCF", one), "ABCD");
  EXPECT_EQ(suggestion_limit(4), 1u);
  EXPECT_EQ(suggestion_limit(5), 2u);
}

TEST(ExplanationLink, AnchorOfTheDocsHeading) {
  const CodeInfo& info = code_info(Code::TQ101);
  EXPECT_EQ(explanation_anchor(info), "tq101-syntax-error");
  const std::string uri = explanation_uri(info);
  EXPECT_EQ(uri.rfind("file:///", 0), 0u);
  EXPECT_NE(uri.find("/taviq-check.md#tq101-syntax-error"), std::string::npos);
}

}  // namespace
}  // namespace checker
