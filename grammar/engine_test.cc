// The parse engine on tiny grammars written for each behaviour.
#include "grammar/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Engine, AlternativesAreTriedInOrder) {
  // The first alternative that succeeds wins, even where a later one matches more.
  const Grammar g = must_assemble(R"(node START: ("DO"=7 | "DOS"=8) | "X"=9)");
  expect_cases(g, {{"DO", "K[7]"}, {"dos", "K[7]"}, {"DOSX", "K[7]"}, {"x", "K[9]"}});
  const Grammar ordered = must_assemble(R"(node START: "DO"=7 EOL | "DOS"=8 EOL)");
  expect_cases(ordered, {{"DO", "K[7]"}, {"dos", "K[8]"}, {"DOSX", "fail@3 #00"}});
}

TEST(Engine, SuccessNeedsOnlyTheStartNodeToSucceed) {
  const Grammar g = must_assemble(R"(node START: "A"=1)");
  expect_cases(g, {{"A and more", "K[1]"}, {"", "fail@0 #00"}, {"B", "fail@0 #00"}});
}

TEST(Engine, GroupCounts) {
  const Grammar min1 = must_assemble(R"(node S: ("A"=1 | "B"=2) "C"=3 | "X"=4)");
  expect_cases(min1,
               {{"AC", "K[1] K[3]"}, {"BC", "K[2] K[3]"}, {"X", "K[4]"}, {"C", "fail@0 #00"}});
  // Minimum 0 never fails and leaves the position where it was.
  const Grammar min0 = must_assemble(R"(node S: "<" ["A"=1 "B"=2] TEXT(""))");
  expect_cases(min0, {{"<AB", "K[1] K[2] T\"\""}, {"<AC", "T\"AC\""}, {"<", "T\"\""}});
  const Grammar counted = must_assemble(R"(node S: {"A"=1}2..3 TEXT(""))");
  expect_cases(counted, {{"A", "fail@1 #00"},
                         {"AA", "K[1] K[1] T\"\""},
                         {"AAA", "K[1] K[1] K[1] T\"\""},
                         {"AAAA", "K[1] K[1] K[1] T\"A\""}});
  // Counts are bytes: 0..255 repeats up to 255 times; a maximum of 0 still runs once.
  const Grammar many = must_assemble(R"(node S: {"A"}0..255 EOL | EMIT(0x0105, 9))");
  expect_cases(many, {{repeat("A", 255), "(empty)"}, {repeat("A", 256), "K[9]"}});
  const Grammar zero_max = must_assemble(R"(node S: {"A"=1}0..0 TEXT(""))");
  expect_cases(zero_max, {{"AA", "K[1] T\"A\""}, {"B", "T\"B\""}});
}

TEST(Engine, FailuresRestorePositionAndTokens) {
  // After a failed alternative.
  const Grammar alt = must_assemble(R"(node S: "A"=1 "B"=2 | "A"=3 TEXT(""))");
  expect_cases(alt, {{"AB", "K[1] K[2]"}, {"AC", "K[3] T\"C\""}});
  // After a failed iteration: its tokens go, the earlier iterations' stay.
  const Grammar iter = must_assemble(R"(node S: {"A"=1 "B"=2}0..5 "A"=3 TEXT(""))");
  expect_cases(iter, {{"ABABAC", "K[1] K[2] K[1] K[2] K[3] T\"C\""}, {"AC", "K[3] T\"C\""}});
  // A failing node leaves nothing behind for the alternative that follows its CALL.
  const Grammar call = must_assemble(R"(node S: X "!" | TEXT("") node X: "A"=1 "B"=2 ["C"=3])");
  expect_cases(call, {{"ABC!", "K[1] K[2] K[3]"}, {"ABC?", "T\"ABC?\""}});
}

TEST(Engine, FurthestPositionCanLieBeyondTheSuccessfulPrefix) {
  const Grammar g = must_assemble(R"(node S: ("A" "B" "C" | "A") EOL)");
  expect_cases(g, {{"ABX", "fail@2 #00"}, {"A", "(empty)"}, {"AX", "fail@1 #00"}});
  // Blanks a keyword skips before failing do not count; the next element's start does.
  const Grammar blanks = must_assemble(R"(node S: "A" "B" FAIL)");
  expect_cases(blanks, {{"A   B", "fail@5 #00"}, {"A   C", "fail@1 #00"}});
}

TEST(Engine, TvectOverflowIsNotAnAbort) {
  // Each K[1] is 4 bytes; capacity 10 holds two.
  const Grammar g = must_assemble(R"(node S: {"A"=1}0..9)");
  expect_cases(g, {{"AA", "K[1] K[1]"}, {"AAA", "?FD 01 01 00 05 01 01 00"}}, 10);
  // The overflow reason stands when nothing rewrites the first byte...
  const Grammar stands = must_assemble(R"(node S: "A"=1 "A"=1 "A"=1 | "B")");
  expect_cases(stands, {{"AAA", "fail@2 #FD"}}, 8);
  // ...and a later write at the start of the buffer replaces it.
  const Grammar replaced = must_assemble(R"(node S: "A"=1 "A"=1 "A"=1 | EMIT(0x0105, 7) [FAIL])");
  expect_cases(replaced, {{"AAA", "K[7]"}}, 8);
  const Grammar general = must_assemble(R"(node S: "A"=1 "A"=1 "A"=1 | EMIT(0x0105, 7) FAIL)");
  expect_cases(general, {{"AAA", "fail@2 #00"}}, 8);
  // A word needs two free bytes: nothing of it is written into the last byte.
  const Grammar word = must_assemble(R"(node S: EMIT(0x0102) EMIT(0x0304) | "X")");
  expect_cases(word, {{"", "fail@0 #FD"}}, 3);
  // Capacity 0 is never written.
  expect_cases(word, {{"", "fail@0 #00"}}, 0);
}

TEST(Engine, NestingBudget) {
  // 2004 units; CALL costs 14, GROUP 16; an activation entered with 20 or fewer aborts.
  const Grammar calls = must_assemble(R"(node R: "(" R | "x"=1)");
  struct Depth {
    int calls;
    const char* want;
  };
  for (const Depth& d : {Depth{141, "K[1]"}, Depth{142, "fail@142 #FF"}}) {
    SCOPED_TRACE(d.calls);
    EXPECT_EQ(dump_parse(calls, repeat("(", d.calls) + "x"), d.want);
  }
  const auto nested_groups = [](int groups) {
    return must_assemble("node S: " + repeat("( ", groups) + "\"x\"=1" + repeat(" )", groups));
  };
  EXPECT_EQ(dump_parse(nested_groups(123), "x"), "K[1]");        // entered with 36
  EXPECT_EQ(dump_parse(nested_groups(124), "x"), "fail@0 #FF");  // entered with 20
  // 117 groups and 8 calls cost 16 * 117 + 14 * 8 = 1984, leaving exactly 20; one call
  // fewer leaves 34.
  const auto mixed = [](int groups) {
    return must_assemble("node S: " + repeat("( ", groups) + "R" + repeat(" )", groups) +
                         R"( node R: "(" R | "x"=1)");
  };
  EXPECT_EQ(dump_parse(mixed(117), "((((((x"), "K[1]");
  EXPECT_EQ(dump_parse(mixed(117), "(((((((x"), "fail@7 #FF");
}

TEST(Engine, BudgetAbortDoesNotTryFurtherAlternatives) {
  const Grammar g = must_assemble(R"(node S: R | TEXT("") node R: "(" R | "x"=1)");
  // The CALL from S costs 14 more, so 141 brackets exhaust the budget here.
  EXPECT_EQ(dump_parse(g, repeat("(", 141) + "x"), "fail@141 #FF");
  EXPECT_EQ(dump_parse(g, repeat("(", 10) + "y"), "T\"((((((((((y\"");
}

TEST(Engine, AcceptEndsTheParseAtOnce) {
  const Grammar g = must_assemble(R"(
    node S: X "NEVER-SEEN" | "B"=9
    node X: {"A"=1 [";" ACCEPT]}1..3 FAIL)");
  expect_cases(
      g, {{"A;", "K[1]"}, {"AA; rest ignored", "K[1] K[1]"}, {"AAA", "fail@3 #00"}, {"B", "K[9]"}});
}

TEST(Engine, GfailAbortsDespiteLaterAlternatives) {
  const Grammar g = must_assemble(R"(
    node S: X | "HOST" TEXT("")
    node X: ("HOST" GFAIL | "HOST"=1) | "HOST"=2)");
  expect_cases(g, {{"SET", "fail@0 #00"}, {"host", "fail@4 #FE"}});
  // Also from inside a group whose minimum is met.
  const Grammar group = must_assemble(R"(node S: {"A"=1 ["!" GFAIL]}0..5 | TEXT(""))");
  expect_cases(group, {{"AAA", "K[1] K[1] K[1]"}, {"AA!", "fail@3 #FE"}});
}

TEST(Engine, FinishCompletesTheAlternative) {
  const Grammar g = must_assemble(R"(node S: "A"=1 FINISH "B"=2 | "C" | {"D"=4 FINISH "X"}0..3)");
  expect_cases(g, {{"A", "K[1]"}, {"DDD", "K[4] K[4] K[4]"}, {"C", "(empty)"}});
}

TEST(Engine, ElementsThatDoNothing) {
  const Grammar g =
      must_assemble(R"(node S: NOP NOTE("why") TRACE_ON "A"=1 TRACE_OFF EOL | NEVER)");
  expect_cases(g, {{"A  ", "K[1]"}, {"AB", "fail@1 #00"}});
}

TEST(Engine, NumberUsesCda32) {
  const Grammar g = must_assemble(R"(node S: "N" NUMBER TEXT(""))");
  expect_cases(g, {{"N12", "12 T\"\""},
                   {"N 12x", "12 T\"x\""},
                   {"N - -+ 7", "7 T\"\""},
                   {"N -12", "0xFFFFFFF4 T\"\""},
                   {"N0x0A", "10 T\"\""},
                   {"n0x1f", "31 T\"\""},
                   {"N 4294967295", "0xFFFFFFFF T\"\""},
                   {"N 4294967296", "fail@1 #00"},
                   {"N 0x100000000", "fail@1 #00"},
                   {"N 0X", "fail@1 #00"},
                   {"N", "fail@1 #00"},
                   {"N x", "fail@1 #00"}});
}

TEST(Engine, TextCopiesUpToADelimiter) {
  const Grammar g = must_assemble(R"(node S: "\"" TEXT("\"") "\"" TEXT(""))");
  expect_cases(g, {{R"("abc")", R"(T"abc" T"")"},
                   {R"("")", R"(T"" T"")"},
                   {R"(" a b "rest)", R"(T" a b " T"rest")"},
                   {R"("a`"b")", R"(T"a\"b" T"")"},
                   {R"("``")", R"(T"`" T"")"},
                   {R"("a`)", "fail@3 #00"},  // the backquote is taken, the text ends
                   {R"("abc)", "fail@4 #00"}});
  // Several delimiters; no blanks skipped.
  const Grammar multi = must_assemble(R"(node S: TEXT(",;") TEXT(""))");
  expect_cases(multi, {{"  a;b", R"(T"  a" T";b")"}, {",x", R"(T"" T",x")"}});
  // At most 255 characters; the rest stays unread. Backquotes are not counted.
  const Grammar cut = must_assemble(R"(node S: TEXT("") TEXT(""))");
  const std::string chars = repeat("a", 300);
  EXPECT_EQ(dump_parse(cut, chars, 1024),
            "T\"" + repeat("a", 255) + "\" T\"" + repeat("a", 45) + "\"");
  EXPECT_EQ(dump_parse(cut, "``" + repeat("b", 254) + "c", 1024),
            "T\"`" + repeat("b", 254) + "\" T\"c\"");
}

TEST(Engine, KeywordsFoldCaseAndMatchPrefixes) {
  const Grammar g = must_assemble(R"(node S: "ABC"=(1,2) TEXT("") | "a^z"=3 | "\xE9"=4)");
  expect_cases(g, {{"abc", "K[1,2] T\"\""},
                   {"   AbCdef", "K[1,2] T\"def\""},
                   {"AB", "fail@0 #00"},
                   {"A^Z", "K[3]"},
                   {"a~z", "fail@0 #00"},
                   {"\xE9", "K[4]"},
                   {"\xC9", "fail@0 #00"}});  // only a to z fold
  // Only the space is a blank; with m = 0 nothing is appended.
  const Grammar blank = must_assemble(R"(node S: "X" "Y"=5 EOL)");
  expect_cases(blank, {{"X Y", "K[5]"}, {"X\tY", "fail@1 #00"}});
}

TEST(Engine, FailedParseReasonByte) {
  // A first byte below 0x80 becomes 0x00.
  const Grammar wrote = must_assemble(R"(node S: EMIT(0x7F01) FAIL)");
  expect_cases(wrote, {{"", "fail@0 #00"}});
  // A parse that writes nothing does not report a reason left by an earlier line.
  const Grammar silent = must_assemble(R"(node S: FAIL)");
  const GrammarDescriptor d = silent.descriptor();
  uint8_t tvect[8] = {kFailGfail};
  uint16_t result = 99;
  EXPECT_FALSE(PARSE_STATEMENT(reinterpret_cast<const uint8_t*>(""), tvect, 8, d, 0, &result));
  EXPECT_EQ(tvect[0], kFailSyntax);
  EXPECT_EQ(result, 0);
}

// Tables the assembler would not write: invalid opcodes and odd layouts.
TEST(Engine, InvalidOpcodes) {
  struct Table {
    const char* name;
    const char* source;
    const char* line;
    const char* want;
  };
  const Table tables[] = {
      // Executing an invalid opcode fails; its node cannot be scanned on, so it fails.
      {"fails", R"(node S: X | "A"=1  node X: "A"=2 BYTES(20) | "A"=3)", "A", "K[1]"},
      {"fails at start", R"(node S: BYTES(255) "A"=1 | "A"=2)", "A", "fail@0 #00"},
      // Stepping over an element after a success, and the scan to the node's end.
      {"after a success", R"(node S: "A"=1 | BYTES(20))", "A", "fail@1 #FC"},
      {"in a group", R"(node S: ("A"=1 | BYTES(20) "B") | "A"=2)", "A", "fail@1 #FC"},
      {"endgroup outside a group", R"(node S: "A"=1 BYTES(12,1,1) | "A"=2)", "A", "fail@1 #FC"},
      {"end inside a group", R"(node S: ("A"=1 BYTES(0)) | "A"=2)", "A", "fail@1 #FC"},
      {"call outside the area", R"(node S: BYTES(15,0xFF,0x7F) | "A"=2)", "A", "K[2]"},
      {"operands beyond the end", R"(node S: "A"=1 | "B" BYTES(5,200))", "A", "fail@1 #FC"},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.name);
    const Grammar g = must_assemble(t.source);
    EXPECT_EQ(dump_parse(g, t.line), t.want);
  }
}

TEST(Engine, TableRunningOffTheEndOfTheArea) {
  // KEYWORD "A" =1, then no END: the next element would lie outside the area.
  const std::vector<uint8_t> bytes = {0x05, 0x01, 'A', 0x01, 0x01, 0x00};
  const GrammarDescriptor d{bytes.data(), static_cast<uint32_t>(bytes.size()), kNameActionHook,
                            kGrammarActionHook};
  EXPECT_EQ(dump_parse(d, "A"), "fail@0 #FC");  // the next element never starts
  EXPECT_EQ(dump_parse(d, "B"), "fail@0 #00");
  // A keyword whose count runs past the area fails without reading beyond it.
  const std::vector<uint8_t> cut = {0x05, 0x09, 'A'};
  const GrammarDescriptor c{cut.data(), static_cast<uint32_t>(cut.size()), kNameActionHook,
                            kGrammarActionHook};
  EXPECT_EQ(dump_parse(c, "AAAAAAAAAAAA"), "fail@0 #00");
  // An empty area, and a start node outside it.
  const GrammarDescriptor empty{bytes.data(), 0, kNameActionHook, kGrammarActionHook};
  EXPECT_EQ(dump_parse(empty, "A"), "fail@0 #00");
  EXPECT_EQ(dump_parse(d, "A", 256, 600), "fail@0 #00");
}

TEST(Engine, AbsentActionsFailTheirElement) {
  const Grammar g = must_assemble(R"(node S: EMIT(0x0105, 7) | "&" NAME_ACTION | TEXT(""))");
  struct Hooks {
    const char* name;
    uint32_t name_action;
    uint32_t grammar_action;
    const char* empty_line;
    const char* name_line;
  };
  const Hooks hooks[] = {
      {"both present", kNameActionHook, kGrammarActionHook, "K[7]", "K[7]"},
      {"grammar action 0x0000", kNameActionHook, 0x00000000, "T\"\"", "N\"ab\""},
      {"grammar action 0xFFFF", kNameActionHook, 0xFFFFFFFF, "T\"\"", "N\"ab\""},
      {"name action 0x0000", 0x00000000, 0x00000000, "T\"\"", "T\"&ab\""},
      {"name action 0xFFFF", 0xFFFFFFFF, 0xFFFFFFFF, "T\"\"", "T\"&ab\""},
      {"mixed words name no hook", 0x0000FFFF, 0xFFFF0000, "T\"\"", "T\"&ab\""},
  };
  for (const Hooks& h : hooks) {
    SCOPED_TRACE(h.name);
    const GrammarDescriptor d = g.descriptor(h.name_action, h.grammar_action);
    EXPECT_EQ(dump_parse(d, ""), h.empty_line);
    EXPECT_EQ(dump_parse(d, "&ab"), h.name_line);
  }
}

}  // namespace
