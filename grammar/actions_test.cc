// The action hooks, through tiny grammars that call them.
#include "grammar/actions.h"

#include <gtest/gtest.h>

#include <string>

#include "grammar/test_support.h"

namespace {

struct Case {
  std::string line;
  std::string want;
};

void expect_cases(const Grammar& g, std::initializer_list<Case> cases, uint16_t capacity = 256) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(dump_parse(g, c.line, capacity), c.want);
  }
}

TEST(Actions, SkipWordSwallowsWordCharacters) {
  const Grammar g = must_assemble(R"(node S: "ACCE"=1 SKIP_WORD TEXT(""))");
  expect_cases(g, {{"ACCEPT 5", "K[1] T\" 5\""},
                   {"acce99x;", "K[1] T\";\""},  // digits written against it too
                   {"ACCE^_z-", "K[1] T\"-\""},
                   {"ACCE", "K[1] T\"\""},        // none to skip still succeeds
                   {"ACCE  X", "K[1] T\"  X\""},  // no blanks skipped
                   {"ACCEP@X", "K[1] T\"@X\""},   // stops at the at sign
                   {"ACCE\xC1Z", "K[1] T\"\\xC1Z\""}});
}

TEST(Actions, CharRangeLooksAtTheNextNonBlankCharacter) {
  const Grammar g = must_assemble(R"(
    node S: RANGE('A', 'M') EMIT(0x0105, 1) TEXT("") | EMIT(0x0105, 0) TEXT(""))");
  expect_cases(g, {{"  m rest", "K[1] T\"m rest\""},  // blanks consumed, the letter not
                   {"Alpha", "K[1] T\"Alpha\""},
                   {"N", "K[0] T\"N\""},
                   {" 5", "K[0] T\" 5\""},  // position unchanged on failure
                   {"\"x", "K[0] T\"\\\"x\""},
                   {"@", "K[0] T\"@\""},
                   {"", "K[0] T\"\""}});
  const Grammar single =
      must_assemble(R"(node S: RANGE('D') EMIT(0x0105, 2) | RANGE(0x1245) EMIT(0x0105, 3))");
  expect_cases(single, {{"d", "K[2]"}, {" D", "K[2]"}, {"e", "K[3]"}, {"F", "fail@0 #00"}});
}

TEST(Actions, NameActionReadsAName) {
  const Grammar g = must_assemble(R"(node S: "&" NAME_ACTION TEXT("") | EMIT(0x0105, 0) TEXT(""))");
  expect_cases(g, {{"& abc;", "N\"abc\" T\";\""},
                   {"&Ab_9^ x", "N\"Ab_9^\" T\" x\""},  // as written, no folding
                   {"&;x", "K[0] T\"&;x\""},            // punctuation only: it fails
                   {"&", "K[0] T\"&\""},
                   {"&\xC1", "K[0] T\"&\\xC1\""}});
  // The words of the element are passed but not used.
  const Grammar words = must_assemble(R"(node S: "&" NAME_ACTION(1, 2))");
  expect_cases(words, {{"&ab", "N\"ab\""}});
}

TEST(Actions, NameActionCapacity) {
  const Grammar g = must_assemble(R"(node S: "&" NAME_ACTION)");
  // Kind byte, length byte and three characters fill five bytes exactly.
  expect_cases(g, {{"&abc", "N\"abc\""}, {"&abcd", "fail@1 #FD"}}, 5);
  // The length byte does not fit, or the kind byte itself does not.
  expect_cases(g, {{"&a", "fail@1 #FD"}}, 1);
  const Grammar full = must_assemble(R"(node S: "&"=1 NAME_ACTION)");
  expect_cases(full, {{"&a", "fail@1 #FD"}}, 4);
  // A token counts at most 255 characters: a longer name is refused, not cut.
  const std::string name255(255, 'n');
  expect_cases(g, {{"&" + name255, "N\"" + name255 + "\""}, {"&" + name255 + "n", "fail@1 #00"}},
               1024);
}

TEST(Actions, GrammarActionSelectors) {
  struct Selector {
    const char* source;
    const char* want;
  };
  const Selector selectors[] = {
      {R"(node S: ACTION() EMIT(0x0105, 1) | EMIT(0x0105, 9))", "K[9]"},   // no words
      {R"(node S: ACTION(3) EMIT(0x0105, 1) | EMIT(0x0105, 9))", "K[9]"},  // unknown
      {R"(node S: ACTION(0xFFFF) EMIT(0x0105, 1) | EMIT(0x0105, 9))", "K[9]"},
      {R"(node S: ACTION(2) EMIT(0x0105, 1) | EMIT(0x0105, 9))", "K[9]"},  // range, no low
      {R"(node S: ACTION(1) EMIT(0x0105, 1))", "K[1]"},                    // emits nothing
      {R"(node S: EMIT(0x0005))", "K[]"},                                  // the label marker
      {R"(node S: ACTION(0, 7, 8) EMIT(0x0105, 1))", "K[1]"},              // extra words unused
  };
  for (const Selector& s : selectors) {
    SCOPED_TRACE(s.source);
    EXPECT_EQ(dump_parse(must_assemble(s.source), "x"), s.want);
  }
}

TEST(Actions, EmitWordsCapacity) {
  const Grammar g = must_assemble(R"(node S: EMIT(0x0105, 7) | "X")");
  expect_cases(g, {{"", "K[7]"}}, 4);
  expect_cases(g, {{"", "fail@0 #FD"}}, 3);
}

TEST(Actions, ResolveActionHook) {
  EXPECT_EQ(resolve_action_hook(kNameActionHook), &NAME_ACTION);
  EXPECT_EQ(resolve_action_hook(kGrammarActionHook), &GRAMMAR_ACTION);
  for (uint32_t absent : {0x00000000u, 0xFFFFFFFFu, 0x0000FFFFu, 0x00010005u}) {
    SCOPED_TRACE(absent);
    EXPECT_EQ(resolve_action_hook(absent), nullptr);
  }
}

TEST(Actions, WordCharacters) {
  std::string word;
  for (int ch = 0; ch < 256; ++ch) {
    if (is_word_char(static_cast<uint8_t>(ch))) word += static_cast<char>(ch);
  }
  EXPECT_EQ(word, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ^_abcdefghijklmnopqrstuvwxyz");
}

}  // namespace
