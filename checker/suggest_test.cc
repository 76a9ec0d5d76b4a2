// Did-you-mean: the edit distance, its reach and ties, the one nearest spelling, which
// word of a line is looked at, and the explanation's link.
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
           Case{"HNAGUP", "HANGUP", 2, 1}, Case{"GTOO", "GOTO", 2, 1}, Case{"WIAT", "WAIT", 2, 1},
           Case{"ALRAMX", "ALARM", 2, 2}, Case{"KITTEN", "SITTING", 9, 3}, Case{"", "GOTO", 9, 4},
           Case{"GOTO", "", 9, 4}, Case{"ABCDEFG", "GOTO", 2, 3},  // past the limit: limit + 1
           Case{"XY", "MESSAGE", 2, 3},                            // lengths alone too far apart
       }) {
    SCOPED_TRACE(std::string(c.a) + " -> " + c.b);
    EXPECT_EQ(edit_distance(c.a, c.b, c.limit), c.want);
    EXPECT_EQ(edit_distance(c.b, c.a, c.limit), c.want);
  }
  const std::string long_word(65, 'A');
  EXPECT_EQ(edit_distance(long_word, long_word, 2), 3u);  // too long to compare
  EXPECT_EQ(edit_distance(std::string(64, 'A'), std::string(64, 'B'), 64), 64u);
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
  EXPECT_EQ(std::string(suggest_option("ALRM")), "ALARM");
}

TEST(Suggest, ReachByLength) {
  struct Case {
    size_t length;
    size_t want;
  };
  for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{3, 1}, Case{5, 1}, Case{6, 2}, Case{40, 2}}) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(suggestion_limit(c.length), c.want);
  }
}

TEST(Suggest, ReachAndTies) {
  const std::vector<std::string_view> spellings = {"GOTO", "GOSUB", "MESSAGE",
                                                   "WAIT", "WHAT",  "DO"};
  struct Case {
    const char* word;
    const char* want;  // "": no suggestion
  };
  for (const Case& c : {
           Case{"GOTU", "GOTO"},                          // 1 edit in a 4-letter word
           Case{"MESAGE", "MESSAGE"}, Case{"MSAGE", ""},  // 2 edits for 5 letters: too far
           Case{"MESSAG", "MESSAGE"}, Case{"MSSAG", ""},
           Case{"MESAAGEX", "MESSAGE"},  // 2 edits for 8 letters
           Case{"HWAT", "WHAT"},         // a swap is one edit
           Case{"WHIT", ""},             // WAIT and WHAT equally close
           Case{"DX", ""},               // too short to guess
           Case{"GOTO", ""},             // the word itself
       }) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(std::string(nearest(c.word, spellings)), c.want);
  }
}

TEST(Suggest, TheWordOfALine) {
  struct Case {
    const char* line;
    const char* want;  // "START LENGTH REPLACEMENT", or "" for none
  };
  for (const Case& c : {
           Case{"MESAGE \"typo\"", "0 6 MESSAGE"},
           Case{"  mesage \"typo\"", "2 6 message"},
           Case{"Mesage \"typo\"", "0 6 MESSAGE"},
           Case{"GOTU DONE", "0 4 GOTO"},
           Case{"SET ALRM ON", "4 4 ALARM"},
           Case{"set   baudd 2400", ""},  // BAUD takes any longer spelling
           Case{"SET  ALRM ON", "5 4 ALARM"},
           Case{"MESSAGE \"hello\" world", ""},  // known keyword: the fault is elsewhere
           Case{"SET", ""},
           Case{"SETX ALRM", ""},      // SET's letters, but not SET
           Case{"N1 = 2 +", ""},       // a variable
           Case{"MESAGE: \"x\"", ""},  // a label
           Case{"", ""},
           Case{"\"just a string\"", ""},
           Case{"XYZZY", ""},
       }) {
    SCOPED_TRACE(c.line);
    const auto fix = suggest_spelling(c.line);
    const std::string got = fix ? std::to_string(fix->start) + " " + std::to_string(fix->length) +
                                      " " + fix->replacement
                                : "";
    EXPECT_EQ(got, c.want);
  }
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
