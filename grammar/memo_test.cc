// The memo engine against the plain engine: both must give the same result on every
// line (success and the TVECT bytes, or failure, the reason byte and the furthest
// position). Tiny grammars for each behaviour and random tiny grammars, the lines of
// the script fixtures, a generated corpus for the shipped table, and the deep nests
// that only the memo engine parses in reasonable time.
#include "grammar/memo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/engine.h"
#include "grammar/script_grammar.h"
#include "grammar/script_lines.h"
#include "grammar/table_format.h"
#include "grammar/test_support.h"

namespace {

constexpr uint8_t kCanary = 0xA5;
constexpr std::size_t kGuardBytes = 16;

// Runs the plain engine while it lives.
struct PlainEngine : EngineScope {
  PlainEngine() : EngineScope(ParseEngine::kPlain) {}
};

// Runs the memo engine, without the compiled parser, while it lives.
struct MemoOnly : EngineScope {
  MemoOnly() : EngineScope(ParseEngine::kMemo) {}
};

// What a parse leaves that anyone may read: on success the length and the bytes up to
// it, on failure the furthest position and the reason byte. A write past the capacity
// is a result of its own.
struct Outcome {
  bool ok = false;
  uint16_t result = 0;
  std::vector<uint8_t> bytes;
  bool wrote_past = false;

  bool operator==(const Outcome&) const = default;
};

Outcome parse_once(const GrammarDescriptor& grammar, std::string_view line, uint16_t capacity,
                   uint16_t start_node) {
  std::vector<uint8_t> text(line.begin(), line.end());
  text.push_back(0);
  std::vector<uint8_t> tvect(capacity + kGuardBytes, kCanary);
  Outcome o;
  o.ok = PARSE_STATEMENT(text.data(), tvect.data(), capacity, grammar, start_node, &o.result);
  o.wrote_past =
      std::any_of(tvect.begin() + capacity, tvect.end(), [](uint8_t b) { return b != kCanary; });
  const std::size_t kept = o.ok ? std::min<std::size_t>(o.result, capacity) : (capacity > 0);
  o.bytes.assign(tvect.begin(), tvect.begin() + static_cast<std::ptrdiff_t>(kept));
  return o;
}

Outcome parse_plain(const GrammarDescriptor& grammar, std::string_view line, uint16_t capacity,
                    uint16_t start_node) {
  const PlainEngine plain;
  return parse_once(grammar, line, capacity, start_node);
}

Outcome parse_memo_only(const GrammarDescriptor& grammar, std::string_view line, uint16_t capacity,
                        uint16_t start_node) {
  const MemoOnly memo;
  return parse_once(grammar, line, capacity, start_node);
}

std::string show(const Outcome& o) {
  if (o.wrote_past) return "WRITE PAST CAPACITY";
  char buf[32];
  if (!o.ok) {
    std::snprintf(buf, sizeof buf, "fail@%u #%02X", o.result, o.bytes.empty() ? 0 : o.bytes[0]);
    return buf;
  }
  return (o.bytes.empty() ? std::string("(empty)") : dump_tvect(o.bytes)) + " len " +
         std::to_string(o.result);
}

std::string printable(std::string_view line) {
  std::string s;
  for (const char c : line) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F) {
      s += c;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      s += buf;
    }
  }
  return s;
}

// Parses with the plain engine, the memo engine and the default engine (the compiled
// parser, where the table has one). Returns the default's outcome; a difference is a
// test failure naming the line.
Outcome expect_same(const GrammarDescriptor& grammar, std::string_view line,
                    uint16_t capacity = 256, uint16_t start_node = 0) {
  const Outcome plain = parse_plain(grammar, line, capacity, start_node);
  const Outcome memo = parse_memo_only(grammar, line, capacity, start_node);
  const Outcome fast = parse_once(grammar, line, capacity, start_node);
  EXPECT_EQ(show(memo), show(plain)) << "line \"" << printable(line) << "\" capacity " << capacity;
  EXPECT_EQ(show(fast), show(plain))
      << "compiled, line \"" << printable(line) << "\" capacity " << capacity;
  EXPECT_FALSE(memo.wrote_past);
  EXPECT_FALSE(fast.wrote_past);
  return fast;
}

// For long runs: counts differences and reports only the first few.
struct Differences {
  std::size_t lines = 0;
  std::size_t found = 0;

  void check(const GrammarDescriptor& grammar, std::string_view line, uint16_t capacity = 256) {
    ++lines;
    const Outcome plain = parse_plain(grammar, line, capacity, 0);
    const Outcome memo = parse_memo_only(grammar, line, capacity, 0);
    const Outcome fast = parse_once(grammar, line, capacity, 0);
    if (memo == plain && fast == plain && !memo.wrote_past && !fast.wrote_past) return;
    if (++found <= 5) {
      ADD_FAILURE() << "line \"" << printable(line) << "\" capacity " << capacity
                    << "\n  plain:    " << show(plain) << "\n  memo:     " << show(memo)
                    << "\n  compiled: " << show(fast);
    }
  }
};

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string nest(int depth, std::string_view open, std::string_view inner, std::string_view close) {
  return repeat(open, depth) + std::string(inner) + repeat(close, depth);
}

// ---------------------------------------------------------------- tiny grammars

struct GrammarCase {
  const char* name;
  const char* source;
  std::vector<std::string> lines;
  std::vector<uint16_t> capacities = {256};
};

// The grammars of the engine's own tests with their lines, and grammars aimed at what
// the memo records: repeated activations that write the first byte, overflow, accept,
// abort, iterate or reach the budget floor.
std::vector<GrammarCase> grammar_cases() {
  return {
      {"ordered alternatives",
       R"(node START: ("DO"=7 | "DOS"=8) | "X"=9)",
       {"DO", "dos", "DOSX", "x", ""}},
      {"ordered with EOL", R"(node START: "DO"=7 EOL | "DOS"=8 EOL)", {"DO", "dos", "DOSX"}},
      {"group min 1", R"(node S: ("A"=1 | "B"=2) "C"=3 | "X"=4)", {"AC", "BC", "X", "C"}},
      {"group min 0", R"(node S: "<" ["A"=1 "B"=2] TEXT(""))", {"<AB", "<AC", "<"}},
      {"counted group", R"(node S: {"A"=1}2..3 TEXT(""))", {"A", "AA", "AAA", "AAAA"}},
      {"255 repeats",
       R"(node S: {"A"}0..255 EOL | EMIT(0x0105, 9))",
       {repeat("A", 255), repeat("A", 256)}},
      {"max 0", R"(node S: {"A"=1}0..0 TEXT(""))", {"AA", "B"}},
      {"restore after alternative", R"(node S: "A"=1 "B"=2 | "A"=3 TEXT(""))", {"AB", "AC"}},
      {"restore after iteration", R"(node S: {"A"=1 "B"=2}0..5 "A"=3 TEXT(""))", {"ABABAC", "AC"}},
      {"restore after call",
       R"(node S: X "!" | TEXT("") node X: "A"=1 "B"=2 ["C"=3])",
       {"ABC!", "ABC?"}},
      {"furthest", R"(node S: ("A" "B" "C" | "A") EOL)", {"ABX", "A", "AX"}},
      {"furthest after blanks", R"(node S: "A" "B" FAIL)", {"A   B", "A   C"}},
      {"overflow is no abort", R"(node S: {"A"=1}0..9)", {"AA", "AAA"}, {10}},
      {"overflow stands", R"(node S: "A"=1 "A"=1 "A"=1 | "B")", {"AAA"}, {8}},
      {"overflow replaced", R"(node S: "A"=1 "A"=1 "A"=1 | EMIT(0x0105, 7) [FAIL])", {"AAA"}, {8}},
      {"overflow then syntax", R"(node S: "A"=1 "A"=1 "A"=1 | EMIT(0x0105, 7) FAIL)", {"AAA"}, {8}},
      {"word needs two bytes", R"(node S: EMIT(0x0102) EMIT(0x0304) | "X")", {""}, {3, 0}},
      {"budget in calls",
       R"(node R: "(" R | "x"=1)",
       {repeat("(", 141) + "x", repeat("(", 142) + "x", repeat("(", 10) + "y"}},
      {"budget abort ends alternatives",
       R"(node S: R | TEXT("") node R: "(" R | "x"=1)",
       {repeat("(", 141) + "x", repeat("(", 10) + "y"}},
      {"accept",
       R"(node S: X "NEVER-SEEN" | "B"=9  node X: {"A"=1 [";" ACCEPT]}1..3 FAIL)",
       {"A;", "AA; rest ignored", "AAA", "B"}},
      {"gfail",
       R"(node S: X | "HOST" TEXT("")  node X: ("HOST" GFAIL | "HOST"=1) | "HOST"=2)",
       {"SET", "host"}},
      {"gfail in a group", R"(node S: {"A"=1 ["!" GFAIL]}0..5 | TEXT(""))", {"AAA", "AA!"}},
      {"finish", R"(node S: "A"=1 FINISH "B"=2 | "C" | {"D"=4 FINISH "X"}0..3)", {"A", "DDD", "C"}},
      {"elements doing nothing",
       R"(node S: NOP NOTE("why") TRACE_ON "A"=1 TRACE_OFF EOL | NEVER)",
       {"A  ", "AB"}},
      {"number",
       R"(node S: "N" NUMBER TEXT(""))",
       {"N12", "N 12x", "N - -+ 7", "N -12", "N0x0A", "n0x1f", "N 4294967295", "N 4294967296",
        "N 0x100000000", "N 0X", "N", "N x"}},
      {"text",
       R"(node S: "\"" TEXT("\"") "\"" TEXT(""))",
       {R"("abc")", R"("")", R"(" a b "rest)", R"("a`"b")", R"("``")", R"("a`)", R"("abc)"}},
      {"text delimiters", R"(node S: TEXT(",;") TEXT(""))", {"  a;b", ",x"}},
      {"text cut at 255",
       R"(node S: TEXT("") TEXT(""))",
       {repeat("a", 300), "``" + repeat("b", 254) + "c"},
       {1024, 256, 100}},
      {"keywords",
       R"(node S: "ABC"=(1,2) TEXT("") | "a^z"=3 | "\xE9"=4)",
       {"abc", "   AbCdef", "AB", "A^Z", "a~z", "\xE9", "\xC9"}},
      {"blanks", R"(node S: "X" "Y"=5 EOL)", {"X Y", "X\tY"}},
      {"reason below 0x80", R"(node S: EMIT(0x7F01) FAIL)", {""}},
      {"invalid opcode fails", R"(node S: X | "A"=1  node X: "A"=2 BYTES(20) | "A"=3)", {"A"}},
      {"invalid at start", R"(node S: BYTES(255) "A"=1 | "A"=2)", {"A"}},
      {"invalid after success", R"(node S: "A"=1 | BYTES(20))", {"A"}},
      {"invalid in a group", R"(node S: ("A"=1 | BYTES(20) "B") | "A"=2)", {"A"}},
      {"endgroup outside a group", R"(node S: "A"=1 BYTES(12,1,1) | "A"=2)", {"A"}},
      {"end inside a group", R"(node S: ("A"=1 BYTES(0)) | "A"=2)", {"A"}},
      {"call outside the area", R"(node S: BYTES(15,0xFF,0x7F) | "A"=2)", {"A"}},
      {"operands beyond the end", R"(node S: "A"=1 | "B" BYTES(5,200))", {"A"}},
      {"name action", R"(node S: EMIT(0x0105, 7) | "&" NAME_ACTION | TEXT(""))", {"", "&ab"}},
      // A node that emits the head at count 0, met twice at the start of the line: its
      // first-byte write must be replayed, also after an overflow replaced it.
      {"head written twice",
       R"(
        node S: H "X" | H "Y" | H ["!"] "Z"=3 | "A"=1 "A"=1 "A"=1 | H
        node H: EMIT(0x0105, 7) ["Q"=9])",
       {"X", "Y", "Z", "!Z", "QY", "Q!Z", "AAA", "", "Q"},
       {256, 8, 4, 3, 2, 1, 0}},
      // A recorded activation that failed after writing the first byte, replayed after an
      // overflow has set the byte to 0xFD again: the replay writes it back.
      {"failed head written again",
       R"(
        node S: "A"=1 "A"=1 "A"=1 | H "X" | H "Y" | "A"=1 "A"=1 "A"=1 | H "Z"
        node H: (EMIT(0x0105, 7) FAIL))",
       {"AAA", "AAAX"},
       {8, 12}},
      // An action that overflows inside a recorded activation that starts after the
      // head, replayed after a new head has replaced the 0xFD.
      {"action overflow replayed",
       R"(
        node S: EMIT(0x0105, 1) P "X" | EMIT(0x0105, 2) P "Y" | EMIT(0x0105, 3) P "Z"
        node P: ("A"=1 EMIT(0x0203, 0x0405, 0x0607)))",
       {"A", "AZ", "B"},
       {10, 14, 16, 256}},
      {"overflow inside a repeated call",
       R"(
        node S: E "!" | E "?" | E
        node E: {"A"=1}0..20 ["B"=2 E])",
       {"AAA", "AAAAAA!", "AAB?", "ABAB", "AAAAAAAAAA", "BBBBB?"},
       {256, 12, 16, 9}},
      {"overflow reason replaced later",
       R"(
        node S: T "!" | T | EMIT(0x0105, 5) T "?"
        node T: "A"=1 "A"=1 "A"=1 | "A"=2)",
       {"AAA", "AAA!", "AAA?", "A?", "A!"},
       {8, 12, 4, 256}},
      {"expression doubling",
       R"gram(
        node S: EMIT(0x0105, 1000) E EOL
        node E: O "+"=1 E | O
        node O: "("=2 E ")"=3 | "x"=4)gram",
       {nest(10, "(", "x", ")"), nest(4, "(", "x+x", ")") + "+x", "((x)+(x+", "x+", ""},
       {256, 40, 64}},
      // The same node reached at one position through paths of different cost: its
      // outcome is replayed only where the budget still suffices.
      {"budget differs by path",
       R"gram(
        node S: R "!" | (R) "?" | ((R)) "#" | (((R)))
        node R: "(" R ")" | "x"=1)gram",
       {nest(137, "(", "x", ")") + "#", nest(138, "(", "x", ")") + "?",
        nest(139, "(", "x", ")") + "!", nest(139, "(", "x", ")"), nest(138, "(", "x", ")"),
        nest(136, "(", "x", ")"), nest(140, "(", "x", ")") + "!"}},
      // The same, with a node at the bottom that nests nothing: entering it costs budget.
      {"budget at a flat node",
       R"gram(
        node S: R "!" | (R) "?" | ((R)) "#" | (((R)))
        node R: "(" R ")" | F
        node F: "x"=1)gram",
       {nest(136, "(", "x", ")") + "#", nest(137, "(", "x", ")") + "?",
        nest(138, "(", "x", ")") + "!", nest(138, "(", "x", ")"), nest(137, "(", "x", ")"),
        nest(135, "(", "x", ")"), nest(139, "(", "x", ")") + "!"}},
      {"budget floor through groups",
       R"(
        node S: A "!" | B
        node A: [[[[R]]]]
        node B: [R]
        node R: "(" {R}1..1 | "x"=1)",
       {repeat("(", 60) + "x", repeat("(", 61) + "x", repeat("(", 62) + "x!", repeat("(", 63) + "x",
        repeat("(", 64) + "x"}},
      {"accept inside a repeated call",
       R"(
        node S: C "X" | C "Y" | C
        node C: {"A"=1}0..9 [";" ACCEPT] "B"=2)",
       {"AAB", "AA;", "AAY", "AABY", ";", "AAAX"}},
      {"gfail inside a repeated call",
       R"(
        node S: C "X" | C "Y" | C
        node C: {"A"=1}0..9 ["!" GFAIL] "B"=2)",
       {"AAB", "AA!", "AABY", "AAAX"}},
      {"empty iterations",
       R"(
        node S: G "!" | G
        node G: {[O]}0..200
        node O: "A"=1 | "B"=2 ["C"=3])",
       {"ABC", "ABCAB!", "", "D"}},
      {"group body met at one key",
       R"(
        node S: {(X | "Y"=9)}0..4 "!" | {(X | "Y"=9)}0..4
        node X: ["X"=1] "Z"=2)",
       {"XZZY", "ZZZ!", "XZ", "YYYY!"}},
      {"start node called again",
       R"gram(
        node S: "(" S ")" | "(" S | "x"=1)gram",
       {"((x))", "((x)", "(((x", "())", nest(9, "(", "x", ")")}},
      {"name action after an overflow",
       R"(
        node S: N "!" | N | EMIT(0x0105, 3)
        node N: "&" NAME_ACTION)",
       {"&abc", "&abc!", "&abcdefgh", "& x!", "&"},
       {256, 6, 3, 2}},
      {"char range dispatch",
       R"(
        tilde W
        node S: RANGE('A', 'M') L ~ "!" | RANGE('A', 'M') L ~ | SKIP_WORD TEXT("")
        node L: RANGE('A') "A"=1 | RANGE('B', 'M') EMIT(0x0105, 2) "B"
        node W: SKIP_WORD)",
       {"Alpha!", "Beta", "bx!", "Zed", "  m"}},
  };
}

TEST(MemoDifferential, TinyGrammars) {
  for (const GrammarCase& c : grammar_cases()) {
    SCOPED_TRACE(c.name);
    const Grammar g = must_assemble(c.source);
    const GrammarDescriptor d = g.descriptor();
    for (const uint16_t capacity : c.capacities) {
      for (const std::string& line : c.lines) expect_same(d, line, capacity);
    }
  }
}

// One bracket nest reached at the start of the line through wrappers of every mix of
// calls and groups, so that some outcome is replayed with a budget just above, at and
// just below what its deepest activation needs.
TEST(MemoDifferential, BudgetAtTheFloor) {
  struct Wrapper {
    int groups;
    int calls;  // through W1, W2 before R
  };
  std::vector<Wrapper> wrappers;
  for (int groups = 0; groups <= 6; ++groups) {
    for (int calls = 0; calls <= 2; ++calls) wrappers.push_back({groups, calls});
  }
  std::mt19937 rng(2004);
  for (int order = 0; order < 4; ++order) {
    std::shuffle(wrappers.begin(), wrappers.end(), rng);
    std::string source = "node S:";
    for (const Wrapper& w : wrappers) {
      const std::string callee = w.calls == 0 ? "R" : "W" + std::to_string(w.calls);
      source += (source.back() == ':' ? " " : " | ") + repeat("(", w.groups) + callee +
                repeat(")", w.groups) + " \"!\"";
    }
    source += " | R\n";
    source += "node W2: W1\nnode W1: R\n";
    // A node that is replayed inside another's recorded run: its depth is A's too.
    source += "node R: \"(\" R \")\" | A\nnode A: F\nnode F: \"x\"=1\n";
    const Grammar g = must_assemble(source);
    const GrammarDescriptor d = g.descriptor();
    for (int depth = 118; depth <= 142; ++depth) expect_same(d, nest(depth, "(", "x", ")"));
  }
  // Every pair of wrappers as the one whose run is recorded (the second) and the one
  // that may replay it (the third).
  for (const Wrapper& recorded : wrappers) {
    for (const Wrapper& replaying : wrappers) {
      std::string source = "node S: R \"!\"";
      for (const Wrapper& w : {recorded, replaying}) {
        source += " | " + repeat("(", w.groups) +
                  (w.calls == 0 ? "R" : "W" + std::to_string(w.calls)) + repeat(")", w.groups) +
                  " \"!\"";
      }
      source += " | F\nnode W2: W1\nnode W1: R\nnode R: \"(\" R \")\" | F\nnode F: \"x\"=1\n";
      const Grammar g = must_assemble(source);
      for (int depth = 128; depth <= 141; ++depth) {
        expect_same(g.descriptor(), nest(depth, "(", "x", ")"));
      }
    }
  }
  // A wrapper met a second time when the nest inside it is replayed: the wrapper's
  // recorded depth must include the nest's, or the last alternative would replay it
  // with a budget too small.
  const Grammar g = must_assemble(R"gram(
    node S: R "!" | R "!" | A "!" | A "!" | (((A)))
    node A: R
    node R: "(" R ")" | "x"=1)gram");
  for (int depth = 128; depth <= 142; ++depth) {
    expect_same(g.descriptor(), nest(depth, "(", "x", ")"));
  }
}

// A CALL into the body of a group runs it as a node: the same element, the same key
// but for the group flag, and another outcome.
TEST(MemoDifferential, CallIntoAGroupBody) {
  const auto source = [](uint16_t body) {
    return "node S: G \"!\" | BYTES(15, " + std::to_string(body & 0xFF) + ", " +
           std::to_string(body >> 8) + ") \"!\" | G \"?\"=5 | G \"#\"=6 | \"Z\"\n" +
           "node G: [\"A\"=1 [\"B\"=2]]";
  };
  const Grammar first = must_assemble(source(0));
  const Grammar g = must_assemble(source(static_cast<uint16_t>(first.offset("G") + 1)));
  // The group body matches nothing where the node run fails; "A" ends the node run on
  // the ENDGROUP (0xFC).
  for (const char* line : {"?", "#", "Z", "", "A?", "AB!"}) expect_same(g.descriptor(), line);
  EXPECT_EQ(show(expect_same(g.descriptor(), "?")), "K[5] len 4");
}

TEST(MemoDifferential, AbsentActions) {
  const Grammar g = must_assemble(R"(node S: EMIT(0x0105, 7) | "&" NAME_ACTION | TEXT(""))");
  const uint32_t pointers[] = {kNameActionHook, kGrammarActionHook, 0x00000000, 0xFFFFFFFF,
                               0x0000FFFF};
  for (const uint32_t name_action : pointers) {
    for (const uint32_t grammar_action : pointers) {
      const GrammarDescriptor d = g.descriptor(name_action, grammar_action);
      for (const char* line : {"", "&ab", "&", "x"}) expect_same(d, line);
    }
  }
}

TEST(MemoDifferential, OddTables) {
  const std::vector<uint8_t> no_end = {0x05, 0x01, 'A', 0x01, 0x01, 0x00};
  const std::vector<uint8_t> cut = {0x05, 0x09, 'A'};
  const GrammarDescriptor d{no_end.data(), static_cast<uint32_t>(no_end.size()), kNameActionHook,
                            kGrammarActionHook};
  const GrammarDescriptor c{cut.data(), static_cast<uint32_t>(cut.size()), kNameActionHook,
                            kGrammarActionHook};
  const GrammarDescriptor empty{no_end.data(), 0, kNameActionHook, kGrammarActionHook};
  for (const char* line : {"A", "B", "AAAAAAAAAAAA"}) {
    expect_same(d, line);
    expect_same(c, line);
    expect_same(empty, line);
    expect_same(d, line, 256, 600);
  }
  // Start nodes inside a node, on every offset of a small table.
  const Grammar g = must_assemble(R"(node S: ("A"=1 | X) {"B"=2}0..3 | X  node X: "C"=3 [S])");
  const GrammarDescriptor s = g.descriptor();
  for (uint16_t start = 0; start < g.bytes.size() + 2; ++start) {
    for (const char* line : {"A", "CAB", "BB", "CCCA", ""}) expect_same(s, line, 256, start);
  }
}

// ---------------------------------------------------------------- random tiny grammars

// Random grammars of a few nodes over a small alphabet, with calls in both directions,
// groups of every kind of count, and every element kind, parsed on random short lines
// at random capacities and from every node.
class GrammarMaker {
 public:
  explicit GrammarMaker(uint32_t seed) : rng_(seed) {}

  std::string grammar() {
    nodes_ = pick(2, 5);
    std::string s = "tilde n0\n";
    for (int n = 0; n < nodes_; ++n) {
      s += "node n" + std::to_string(n) + ":";
      s += alternatives(n, 0);
      s += "\n";
    }
    return s;
  }

  std::string line() {
    static constexpr std::string_view kChars = "AB()x +1;\"`a&";
    std::string s;
    const int length = pick(0, 12);
    for (int i = 0; i < length; ++i) s += kChars[static_cast<std::size_t>(pick(0, 12))];
    return s;
  }

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

 private:
  std::string alternatives(int node, int depth) {
    std::string s;
    const int count = pick(1, 3);
    for (int a = 0; a < count; ++a) {
      if (a > 0) s += " |";
      const int elements = pick(0, 3);
      for (int e = 0; e < elements; ++e) s += " " + element(node, depth);
    }
    return s;
  }

  std::string element(int node, int depth) {
    static constexpr const char* kKeywords[] = {"\"A\"",       "\"B\"=1", "\"(\"=2", "\")\"=3",
                                                "\"x\"=(4,5)", "\"AB\"",  "\"a\"=6", "\"+\""};
    static constexpr const char* kCounts[] = {"1..1", "0..1", "0..2", "1..3", "2..3", "0..0"};
    switch (pick(0, 19)) {
      case 0:
      case 1:
      case 2:
      case 3:
        return kKeywords[pick(0, 7)];
      case 4:
      case 5:
      case 6: {
        // Calls to later nodes freely; to itself or earlier ones only after a keyword
        // has consumed something, or as the last resort of a left recursion that runs
        // into the budget.
        const int target = pick(0, nodes_ - 1);
        if (target > node || pick(0, 3) == 0) return "n" + std::to_string(target);
        return "\"(\" n" + std::to_string(target);
      }
      case 7:
      case 8:
        if (depth >= 2) return "\"x\"";
        return "{" + alternatives(node, depth + 1) + " }" +
               (depth == 0 && pick(0, 4) == 0 ? "0..255" : kCounts[pick(0, 5)]);
      case 9:
        return "NUMBER";
      case 10:
        return pick(0, 1) ? "TEXT(\")\")" : "TEXT(\"\")";
      case 11:
        return "NAME_ACTION";
      case 12:
        return pick(0, 1) ? "EMIT(0x0105, 7)" : "EMIT(0x0203)";
      case 13:
        return pick(0, 1) ? "~" : "RANGE('A', 'B')";
      case 14:
        return "EOL";
      case 15:
        return pick(0, 3) == 0 ? "ACCEPT" : "FINISH";
      case 16:
        return pick(0, 5) == 0 ? "GFAIL" : "FAIL";
      case 17:
        return pick(0, 1) ? "NOP" : "ACTION()";
      case 18:
        return pick(0, 7) == 0 ? "BYTES(20)" : "ACTION(1)";
      default:
        return "[" + (depth >= 2 ? std::string("\"B\"") : alternatives(node, depth + 1)) + " ]";
    }
  }

  std::mt19937 rng_;
  int nodes_ = 0;
};

TEST(MemoDifferential, RandomTinyGrammars) {
  GrammarMaker maker(20261220);
  static constexpr uint16_t kCapacities[] = {256, 0, 1, 2, 3, 4, 5, 6, 8, 11, 16, 24};
  Differences differences;
  for (int i = 0; i < 1500; ++i) {
    const std::string source = maker.grammar();
    std::string error;
    const Grammar g = assemble_grammar(source, &error, "random.gram");
    ASSERT_TRUE(g.ok) << error << "\n" << source;
    const GrammarDescriptor d = g.descriptor();
    const std::size_t before = differences.found;
    for (int l = 0; l < 12; ++l) {
      const std::string line = maker.line();
      const uint16_t capacity = kCapacities[static_cast<std::size_t>(maker.pick(0, 11))];
      differences.check(d, line, capacity);
      if (l == 0) {
        for (const auto& [name, offset] : g.nodes) {
          const Outcome plain = parse_plain(d, line, capacity, offset);
          const Outcome memo = parse_once(d, line, capacity, offset);
          if (!(plain == memo) && ++differences.found <= 5) {
            ADD_FAILURE() << "start " << name << " line \"" << printable(line)
                          << "\"\n  plain: " << show(plain) << "\n  memo:  " << show(memo);
          }
        }
      }
    }
    if (differences.found > before && differences.found <= 5) ADD_FAILURE() << source;
  }
  EXPECT_EQ(differences.found, 0u) << "of " << differences.lines << " lines";
}

// ---------------------------------------------------------------- the script fixtures

// The statement loop's line: CR ends it, LF is dropped, tabs go to stops of 8, Ctrl-Z
// ends the text, and at most 256 characters are kept.
std::vector<std::string> script_lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool pending = false;
  for (const char c : bytes) {
    if (c == '\x1A') break;
    if (c == '\n') continue;
    if (c == '\r') {
      lines.push_back(line.substr(0, 256));
      line.clear();
      pending = false;
      continue;
    }
    pending = true;
    if (c == '\t') {
      do line += ' ';
      while (line.size() % 8 != 0);
    } else {
      line += c;
    }
  }
  if (pending) lines.push_back(line.substr(0, 256));
  return lines;
}

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The double-quoted literals of a C++ source (escapes decoded, raw strings left out):
// every line a test of the grammar names, and every expected text as well.
std::vector<std::string> string_literals(const std::string& source) {
  std::vector<std::string> found;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\'') {  // a character literal, perhaps '"'
      i = source.find('\'', i + (source[i + 1] == '\\' ? 3 : 2));
      if (i == std::string::npos) break;
      continue;
    }
    if (source.compare(i, 2, "//") == 0) {
      i = source.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (source[i] != '"' || (i > 0 && source[i - 1] == 'R')) continue;
    std::string s;
    for (++i; i < source.size() && source[i] != '"' && source[i] != '\n'; ++i) {
      if (source[i] != '\\' || i + 1 >= source.size()) {
        s += source[i];
        continue;
      }
      const char e = source[++i];
      if (e == 'x' && i + 1 < source.size() && std::isxdigit(static_cast<uint8_t>(source[i + 1]))) {
        std::size_t used = 0;
        s += static_cast<char>(std::stoi(source.substr(i + 1, 2), &used, 16));
        i += used;
      } else {
        s += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
      }
    }
    found.push_back(s);
  }
  return found;
}

std::vector<std::string> fixture_lines() {
  namespace fs = std::filesystem;
  const fs::path root = TAVIQ_SOURCE_DIR;
  std::vector<std::string> lines;
  std::vector<fs::path> scripts;
  for (const char* folder : {"tests/golden", "examples"}) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      std::string ext = it->path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
      if (it->is_regular_file() && ext == ".CMD") scripts.push_back(it->path());
    }
  }
  std::sort(scripts.begin(), scripts.end());
  for (const fs::path& p : scripts) {
    for (std::string& l : script_lines_of(slurp(p))) lines.push_back(std::move(l));
  }
  for (const auto& c : script_lines::kStatements) lines.emplace_back(c.line);
  for (const auto& c : script_lines::kSetOptions) lines.push_back(std::string("SET ") + c.line);
  for (const char* test : {"grammar/script_test.cc", "grammar/engine_test.cc"}) {
    for (std::string& s : string_literals(slurp(root / test))) {
      for (std::string& l : script_lines_of(s + "\r")) lines.push_back(std::move(l));
    }
  }
  return lines;
}

TEST(MemoDifferential, FixtureLines) {
  const std::vector<std::string> lines = fixture_lines();
  EXPECT_GT(lines.size(), 500u) << "the script fixtures were not found";
  Differences differences;
  for (const std::string& line : lines) {
    differences.check(script_grammar(), line);
    differences.check(script_grammar(), line, 64);
  }
  EXPECT_EQ(differences.found, 0u) << "of " << differences.lines << " lines";
}

// ---------------------------------------------------------------- the generated corpus

// Lines of the script language and near misses of them, built from every keyword of the
// shipped table, every statement and SET option line, expressions and conditions nested
// up to kPlainDepth brackets (where the plain engine is still quick), overlong lines cut
// at 256, single-character edits, truncations, doubled words and random bytes.
class LineMaker {
 public:
  static constexpr int kPlainDepth = 8;

  explicit LineMaker(uint32_t seed) : rng_(seed) {
    const GrammarDescriptor& g = script_grammar();
    const std::span<const uint8_t> table(g.nodes, g.node_size);
    std::set<std::string> words;
    std::size_t size = 0;
    for (std::size_t at = 0; at < table.size() && element_size(table, at, &size); at += size) {
      if (static_cast<Op>(table[at]) == Op::KEYWORD) {
        words.emplace(reinterpret_cast<const char*>(&table[at + 2]), table[at + 1]);
      }
    }
    keywords_.assign(words.begin(), words.end());
    for (const auto& c : script_lines::kStatements) statements_.emplace_back(c.line);
    for (const auto& c : script_lines::kSetOptions) {
      statements_.push_back(std::string("SET ") + c.line);
    }
  }

  [[nodiscard]] std::size_t keyword_count() const { return keywords_.size(); }

  struct Line {
    std::string text;
    uint16_t capacity = 256;
  };

  // A line with the TVECT capacity to parse it with: mostly 256, sometimes less so that
  // the tokens overflow. A line beyond the budget gets neither a smaller capacity nor
  // an edit: with an overflow, or the text ending, before the budget runs out, the plain
  // engine would try every way through its brackets.
  Line line() {
    static constexpr uint16_t kSmallCapacities[] = {4, 16, 40, 100, 200};
    std::string s;
    uint16_t capacity = pick(0, 9) == 0 ? kSmallCapacities[pick(0, 4)] : 256;
    bool deep = false;
    switch (pick(0, 17)) {
      case 0:
        s = statement_with_operands();
        break;
      case 14:
        s = "SET " + keyword() + " " + words(pick(0, 2));
        break;
      case 15:
        s = beyond_the_budget();
        capacity = 256;
        deep = true;
        break;
      case 1:
        s = "N" + number() + blank() + "=" + blank() + num_expr(depth());
        break;
      case 2:
        s = "S" + number() + blank() + "=" + blank() + str_expr(depth());
        break;
      case 3:
        s = "IF " + condition(depth() / 2) + (pick(0, 1) ? " GOTO " + label() : "");
        break;
      case 4:
        s = (pick(0, 1) ? "WHILE " : "UNTIL ") + condition(depth() / 2);
        break;
      case 5:
        s = "IF " + condition(1) + " " + pick_of(statements_);
        break;
      case 6:
        s = label() + ":" + (pick(0, 1) ? " ; " + words(3) : "");
        break;
      case 7:
        s = words(pick(1, 8));
        break;
      case 8:
        s = random_bytes();
        break;
      case 9:
        s = overlong();
        break;
      default:
        s = pick(0, 2) ? pick_of(statements_) : statement_with_operands();
        break;
    }
    if (pick(0, 3) == 0 && !deep) s = near_miss(s);
    if (pick(0, 9) == 0) s += pick(0, 1) ? " ; comment" : ";";
    return {s.substr(0, 256), capacity};
  }

  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

 private:
  template <typename T>
  const T& pick_of(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(pick(0, static_cast<int>(items.size()) - 1))];
  }

  int depth() { return pick(0, 19) == 0 ? kPlainDepth : pick(0, 3); }

  std::string blank() {
    return pick(0, 3) == 0 ? "" : std::string(static_cast<std::size_t>(pick(1, 2)), ' ');
  }

  std::string number() {
    switch (pick(0, 6)) {
      case 0:
        return "0x" + std::to_string(pick(0, 9)) + "f";
      case 1:
        return std::to_string(pick(0, 2000000000)) + std::to_string(pick(0, 99));
      case 2:
        return "- " + std::to_string(pick(0, 99));
      default:
        return std::to_string(pick(0, 300));
    }
  }

  std::string label() {
    static constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@^_abz";
    std::string s;
    const int length = pick(1, 12);
    for (int i = 0; i < length; ++i) {
      s += kChars[static_cast<std::size_t>(pick(0, static_cast<int>(kChars.size()) - 1))];
    }
    return s;
  }

  std::string keyword() {
    std::string k = pick_of(keywords_);
    if (pick(0, 2) == 0)
      k += std::string(static_cast<std::size_t>(pick(1, 4)), "EINTRSX"[pick(0, 6)]);
    if (pick(0, 4) == 0) std::transform(k.begin(), k.end(), k.begin(), ::tolower);
    return k;
  }

  std::string words(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
      if (i > 0) s += " ";
      switch (pick(0, 5)) {
        case 0:
          s += num_expr(pick(0, 2));
          break;
        case 1:
          s += string_literal();
          break;
        case 2:
          s += pick(0, 1) ? "," : label();
          break;
        default:
          s += keyword();
          break;
      }
    }
    return s;
  }

  std::string string_literal() {
    static constexpr std::string_view kChars = "ab c,;`\"%&()*";
    std::string s = "\"";
    const int length = pick(0, 8);
    for (int i = 0; i < length; ++i) s += kChars[static_cast<std::size_t>(pick(0, 12))];
    if (pick(0, 9) != 0) s += "\"";
    if (pick(0, 5) == 0) s += "(" + num_expr(0) + (pick(0, 1) ? ":" + num_expr(0) : "") + ")";
    return s;
  }

  std::string variable(char kind, int depth) {
    std::string s(1, kind);
    s += blank().substr(0, 1) + number();
    if (depth > 0 && pick(0, 5) == 0) s += "[" + num_expr(depth - 1) + "]";
    if (kind != 'N' && depth > 0 && pick(0, 5) == 0) {
      s += "(" + num_expr(depth - 1) + (pick(0, 1) ? ":" + num_expr(0) : "") + ")";
    }
    return s;
  }

  std::string operand(int depth) {
    std::string s = pick(0, 7) == 0 ? std::string(pick(0, 1) ? "-" : "+") : "";
    if (depth > 0 && pick(0, 2) == 0)
      return s + "(" + blank() + num_expr(depth - 1) + blank() + ")";
    switch (pick(0, 5)) {
      case 0:
        return s + variable('N', depth);
      case 1:
        return s + variable(pick(0, 1) ? 'S' : 'V', depth);
      case 2:
        return s + string_literal();
      default:
        return s + number();
    }
  }

  // At most `depth` brackets deep.
  std::string num_expr(int depth) {
    std::string s = operand(depth);
    const int more = pick(0, 2) == 0 ? pick(1, 6) : 0;
    for (int i = 0; i < more; ++i) {
      static constexpr std::string_view kOperators = "+-*/=~&|^\\";
      s += blank() + kOperators[static_cast<std::size_t>(pick(0, 9))] + blank() + operand(depth);
    }
    return s;
  }

  std::string str_expr(int depth) {
    std::string s = pick(0, 1) ? string_literal() : variable('S', depth);
    const int more = pick(0, 3);
    for (int i = 0; i < more; ++i) {
      s += (pick(0, 1) ? " & " : " * ") + (pick(0, 1) ? string_literal() : operand(depth));
    }
    return s;
  }

  std::string condition(int depth) {
    static constexpr const char* kRelations[] = {"EQ", "NE", "LT", "LE", "GT", "GE"};
    static constexpr const char* kLogic[] = {"AND", "OR", "XOR"};
    std::string s = pick(0, 5) == 0 ? "NOT " : "";
    if (depth > 0 && pick(0, 1) == 0) {
      s += "(" + condition(depth - 1) + ")";
    } else {
      switch (pick(0, 4)) {
        case 0:
          s += keyword();
          break;
        case 1:
          s += std::string(kRelations[pick(0, 5)]) + " " + operand(depth) + ", " + operand(0);
          break;
        case 2:
          s += std::string(pick(0, 1) ? "ZERO " : "NULL ") + operand(depth);
          break;
        default:
          s += num_expr(depth) + " " + kRelations[pick(0, 5)] + " " + num_expr(depth / 2);
          break;
      }
    }
    if (pick(0, 2) == 0) s += std::string(" ") + kLogic[pick(0, 2)] + " " + condition(depth / 2);
    return s;
  }

  // A statement line whose numbers and strings are replaced by generated operands.
  std::string statement_with_operands() {
    std::string s = pick_of(statements_);
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const bool digit =
          s[i] >= '0' && s[i] <= '9' && (i == 0 || s[i - 1] == ' ' || s[i - 1] == ',');
      if (digit && pick(0, 1) == 0) {
        while (i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9') ++i;
        out += num_expr(pick(0, 3));
      } else {
        out += s[i];
      }
    }
    return out;
  }

  // Deep enough that the first descent runs out of budget, so even the plain engine
  // stops at once.
  std::string beyond_the_budget() {
    static constexpr const char* kStarts[] = {"N1=", "S1=", "WHILE ", "IF ", "PRINT ", "IF NOT "};
    return kStarts[pick(0, 5)] + repeat(pick(0, 3) == 0 ? "((" : "(", pick(45, 120)) + words(1);
  }

  std::string random_bytes() {
    std::string s;
    const int length = pick(0, 300);
    for (int i = 0; i < length; ++i) s += static_cast<char>(pick(1, 255));
    return s;
  }

  std::string overlong() {
    std::string s = pick(0, 1) ? "N1=" + num_expr(2) : pick_of(statements_);
    while (s.size() <= 256) s += (pick(0, 1) ? " + " : ", ") + operand(pick(0, 2));
    return s;
  }

  std::string near_miss(std::string s) {
    static constexpr std::string_view kChars = "AEINSXZ019 ,;:()\"`&+-=@\t\x80\xFF";
    const int edits = pick(1, 3);
    for (int e = 0; e < edits; ++e) {
      const auto at = static_cast<std::size_t>(pick(0, static_cast<int>(s.size())));
      const char c = kChars[static_cast<std::size_t>(pick(0, static_cast<int>(kChars.size()) - 1))];
      switch (pick(0, 5)) {
        case 0:
          s.insert(at, 1, c);
          break;
        case 1:
          if (at < s.size()) s.erase(at, 1);
          break;
        case 2:
          if (at < s.size()) s[at] = c;
          break;
        case 3:
          s.resize(at);
          break;  // truncation
        default: {
          // A doubled word.
          const std::size_t start = s.rfind(' ', at == 0 ? 0 : at - 1);
          const std::size_t from = start == std::string::npos ? 0 : start + 1;
          const std::size_t end = s.find(' ', from);
          const std::string word =
              s.substr(from, end == std::string::npos ? std::string::npos : end - from);
          s.insert(from, word + " ");
          break;
        }
      }
    }
    return s;
  }

  std::mt19937 rng_;
  std::vector<std::string> keywords_;
  std::vector<std::string> statements_;
};

// 100,000 lines in four parts of their own seed, so that CTest runs them side by side.
constexpr int kCorpusParts = 4;
constexpr int kCorpusLines = 100000;

class GeneratedCorpus : public ::testing::TestWithParam<int> {};

TEST_P(GeneratedCorpus, PlainAndMemoAgree) {
  LineMaker maker(static_cast<uint32_t>(1220 + GetParam()));
  EXPECT_GT(maker.keyword_count(), 300u);
  Differences differences;
  for (int i = 0; i < kCorpusLines / kCorpusParts; ++i) {
    const LineMaker::Line line = maker.line();
    differences.check(script_grammar(), line.text, line.capacity);
  }
  EXPECT_EQ(differences.found, 0u) << "of " << differences.lines << " lines";
}

INSTANTIATE_TEST_SUITE_P(MemoDifferential, GeneratedCorpus, ::testing::Range(0, kCorpusParts));

// ---------------------------------------------------------------- deep nests

// Bracket and condition nests of the shipped table: the plain engine's time doubles with
// each level, so it is compared only at medium depths; the deepest that a line allows
// within the budget run on the memo engine alone, whose work must grow only linearly.
struct Nest {
  const char* name;
  std::string before;
  std::string open;
  std::string inner;
  std::string close;
  std::string after;

  [[nodiscard]] std::string line(int depth) const {
    return before + nest(depth, open, inner, close) + after;
  }
};

const Nest kNests[] = {
    {"numeric brackets", "N1=", "(", "1", ")", ""},
    {"string brackets", "S1=", "(", "S2", ")", ""},
    {"conditions", "WHILE ", "(", "SUCCESS", ")", ""},
    {"comparisons", "IF ", "(", "N1 EQ 1", ")", " GOTO DONE"},
    {"block IF", "IF ", "(", "N1 EQ 1", ")", ""},
    {"conditions with bracketed operands", "IF ", "(", "N1 EQ ((((1))))", ")", " GOTO DONE"},
    {"negated conditions", "UNTIL ", "NOT (", "ZERO N1", ")", " AND FOUND"},
};

TEST(MemoDifferential, MediumNests) {
  for (const Nest& n : kNests) {
    SCOPED_TRACE(n.name);
    for (int depth = 0; depth <= 9; ++depth) expect_same(script_grammar(), n.line(depth));
  }
}

TEST(MemoEngine, DeepNestsTakeLinearWork) {
  const MemoOnly memo;
  for (const Nest& n : kNests) {
    SCOPED_TRACE(n.name);
    std::vector<uint64_t> elements;
    int depth = 0;
    for (; n.line(depth).size() <= 256; ++depth) {
      const Outcome o = parse_once(script_grammar(), n.line(depth), 256, 0);
      const ParseCounts counts = last_parse_counts();
      EXPECT_FALSE(o.wrote_past);
      EXPECT_EQ(counts.memo_stats.refused, 0u) << "depth " << depth;
      elements.push_back(counts.elements);
      if (!o.ok && o.bytes[0] == kFailBudget) break;  // and every deeper line too
    }
    EXPECT_GT(depth, 20) << "the nest runs out of budget early";
    // Each level adds a bounded amount of work: far from doubling it (the plain engine
    // needs millions of elements at these depths).
    for (std::size_t d = 1; d < elements.size(); ++d) {
      EXPECT_LE(elements[d], elements[d - 1] + elements[d - 1] / 2 + 2000) << "depth " << d;
      EXPECT_LT(elements[d], 50000u) << "depth " << d;
    }
  }
}

// ---------------------------------------------------------------- the memo itself

// The default is the compiled parser, which hands to the memo engine what nests deeper
// than kCompiledCallLimit activations (at once with a limit of 0).
TEST(MemoEngine, IsOnByDefault) {
  EXPECT_TRUE(parse_memo());
  EXPECT_EQ(parse_engine(), ParseEngine::kCompiled);
  {
    const PlainEngine plain;
    EXPECT_FALSE(parse_memo());
    (void)parse_once(script_grammar(), "N1=((1))", 256, 0);
    EXPECT_FALSE(last_parse_counts().memo);
    EXPECT_FALSE(last_parse_counts().compiled);
  }
  EXPECT_TRUE(parse_memo());
  (void)parse_once(script_grammar(), "N1=((1))", 256, 0);
  EXPECT_TRUE(last_parse_counts().compiled);
  EXPECT_EQ(last_parse_counts().memo_stats.lookups, 0u);
  {
    const MemoOnly memo;
    (void)parse_once(script_grammar(), "N1=((1))", 256, 0);
    EXPECT_FALSE(last_parse_counts().compiled);
    EXPECT_GT(last_parse_counts().memo_stats.hits, 0u);
  }
  {
    const CallLimitScope handover(0);
    (void)parse_once(script_grammar(), "N1=((1))", 256, 0);
    EXPECT_TRUE(last_parse_counts().compiled);
    EXPECT_GT(last_parse_counts().memo_stats.hits, 0u);
  }
}

// Restores the full memo after a test has capped it.
struct MemoLimits {
  MemoLimits(std::size_t outcomes, std::size_t token_bytes) {
    set_parse_memo_limits(outcomes, token_bytes);
  }
  ~MemoLimits() { set_parse_memo_limits(kMemoSlots, kMemoTokenBytes); }
  MemoLimits(const MemoLimits&) = delete;
  MemoLimits& operator=(const MemoLimits&) = delete;
};

// A memo that runs full refuses further outcomes, and the engine runs those activations
// again: the results stay the same.
TEST(MemoEngine, FullMemoParsesAsBefore) {
  struct Limit {
    std::size_t outcomes;
    std::size_t token_bytes;
  };
  const std::vector<std::string> lines = {
      nest(9, "(", "1", ")").insert(0, "N1="),
      "IF ((N1 EQ (2)) AND NOT (ZERO N3)) GOTO LOOP",
      "S1 = \"name: \" & S2(1:8) & \" at \" & S3",
      "N1=1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1",
  };
  for (const Limit& l : {Limit{0, 0}, Limit{1, 1000}, Limit{5, 8}, Limit{20, 0}, Limit{40, 64}}) {
    SCOPED_TRACE(std::to_string(l.outcomes) + " outcomes, " + std::to_string(l.token_bytes) +
                 " token bytes");
    const MemoLimits limits(l.outcomes, l.token_bytes);
    const CallLimitScope handover(0);  // the compiled parser hands every nest to the memo
    for (const std::string& line : lines) {
      expect_same(script_grammar(), line);
      EXPECT_LE(last_parse_counts().memo_stats.stored, l.outcomes);
    }
    EXPECT_GT(last_parse_counts().memo_stats.refused, 0u);
  }
}

// Outcomes belong to one line: the next line, even at the same keys, starts afresh.
TEST(MemoEngine, OutcomesLastOneLine) {
  const Grammar g = must_assemble(R"gram(
    node S: E "!" | E
    node E: "(" E ")" | T
    node T: "x"=1 | "y"=2)gram");
  const GrammarDescriptor d = g.descriptor();
  for (const char* line : {"((x))!", "((y))!", "((y))", "((x))", "((x)", "((x))!"}) {
    expect_same(d, line);
  }
}

// A new table at the address and with the size of the last one: nothing learnt from the
// old bytes is used.
TEST(MemoEngine, NewTableAtTheSameAddress) {
  const Grammar a = must_assemble(R"(node S: "A"=1 "B"=2 | "A"=3 TEXT("") | X  node X: "C"=4 EOL)");
  const Grammar b = must_assemble(R"(node S: "A"=5 "C"=6 | "A"=7 NOP EOL | X  node X: "B"=8 FAIL)");
  ASSERT_EQ(a.bytes.size(), b.bytes.size());
  std::vector<uint8_t> table = a.bytes;
  const GrammarDescriptor d{table.data(), static_cast<uint32_t>(table.size()), kNameActionHook,
                            kGrammarActionHook};
  const char* lines[] = {"AB", "AC", "A", "C", "B", "ABX"};
  for (int round = 0; round < 3; ++round) {
    for (const char* line : lines) expect_same(d, line);
    table = b.bytes;  // same size, same storage
    for (const char* line : lines) expect_same(d, line);
    table = a.bytes;
  }
  // The scan after the failed "A" stops at the first ALT of the new table, not at the
  // offset where the old one had its ALT.
  const Grammar c = must_assemble(R"(node S: "A"=1 "B"=2 NOP | "C"=3)");
  const Grammar e = must_assemble(R"(node S: "A"=1 | "D"=4 | "C"=3)");
  ASSERT_EQ(c.bytes.size(), e.bytes.size());
  std::vector<uint8_t> other = c.bytes;
  const GrammarDescriptor o{other.data(), static_cast<uint32_t>(other.size()), kNameActionHook,
                            kGrammarActionHook};
  for (int round = 0; round < 3; ++round) {
    expect_same(o, "C");
    other = e.bytes;
    EXPECT_EQ(show(expect_same(o, "D")), "K[4] len 4");
    other = c.bytes;
  }
  // A change in one byte far from the start.
  std::vector<uint8_t> long_table = must_assemble(R"gram(
    node S: P "!" | P
    node P: "(" P ")" | "A"=1 | "B"=2 | "C"=3 | "D"=4 | "E"=5 | "F"=6 | "G"=7 | "H"=8 | "I"=9
      | "J"=10 | "K"=11 | "L"=12 | "M"=13 | "N"=14 | "O"=15 | "P"=16 | "Q"=17 | "R"=18
      | "S"=19 | "T"=20 | "U"=21 | "V"=22 | "W"=23 | "X"=24 | "Y"=25 | "Z"=26 FAIL)gram")
                                        .bytes;
  const GrammarDescriptor l{long_table.data(), static_cast<uint32_t>(long_table.size()),
                            kNameActionHook, kGrammarActionHook};
  for (const char* line : {"((Z))", "((Y))!", "(Z)!"}) expect_same(l, line);
  long_table[long_table.size() - 2] = static_cast<uint8_t>(Op::NOP);  // FAIL becomes NOP
  for (const char* line : {"((Z))", "((Y))!", "(Z)!"}) expect_same(l, line);
}

// ---------------------------------------------------------------- the memo on its own

// A recorded outcome belongs to exactly its key: a key that differs in one field only
// (first element, position, token count, group body) finds nothing of it.
TEST(ActivationMemo, KeysDifferingInOneFieldShareNoOutcome) {
  static ActivationMemo memo;
  memo.start_line();
  // Each outcome is told apart by its end position.
  auto outcome = [](uint16_t tag) {
    return MemoOutcome{.success = false,
                       .first_byte_written = false,
                       .first_byte = 0,
                       .end_position = tag,
                       .end_count = 0,
                       .depth = 0,
                       .after = 0};
  };
  auto variants = [](const MemoKey& k) {
    return std::array<MemoKey, 4>{
        MemoKey{k.first + 1, k.position, k.count, k.group_body},
        MemoKey{k.first, static_cast<uint16_t>(k.position + 1), k.count, k.group_body},
        MemoKey{k.first, k.position, static_cast<uint16_t>(k.count + 1), k.group_body},
        MemoKey{k.first, k.position, k.count, !k.group_body}};
  };
  auto found_tag = [](const MemoOutcome* found) {
    return found == nullptr ? -1 : static_cast<int>(found->end_position);
  };
  std::span<const uint8_t> tokens;

  // One key alone: found as itself, its variants find nothing.
  const MemoKey key{.first = 40, .position = 7, .count = 12, .group_body = false};
  ASSERT_TRUE(memo.store(key, outcome(1), {}));
  EXPECT_EQ(found_tag(memo.find(key, &tokens)), 1);
  for (const MemoKey& other : variants(key)) EXPECT_EQ(memo.find(other, &tokens), nullptr);

  // Keys that differ in one field only, stored until the table is full, then each found
  // as itself. Where all keys share three fields, any two in one probe run differ in
  // the fourth alone, so a comparison that overlooked it lets one overwrite or answer
  // for another. Group body has two values, so a key and its twin of the other group
  // body meet only where the hash puts them in one run: looking up the twin of every
  // key in the full table, whose runs are all long, makes that happen several times.
  struct Family {
    const char* field;
    MemoKey (*key)(uint16_t i);
  };
  for (const Family& family : {
           Family{"first",
                  [](uint16_t i) {
                    return MemoKey{i, 5, 9, false};
                  }},
           Family{"position",
                  [](uint16_t i) {
                    return MemoKey{77, i, 9, false};
                  }},
           Family{"count",
                  [](uint16_t i) {
                    return MemoKey{77, 5, i, false};
                  }},
       }) {
    SCOPED_TRACE(family.field);
    memo.start_line();
    std::vector<uint16_t> stored;
    for (uint16_t i = 0; i < 2 * kMemoSlots; ++i) {
      if (memo.store(family.key(i), outcome(i), {})) stored.push_back(i);
    }
    EXPECT_GT(stored.size(), kMemoSlots * 3 / 4);
    int wrong = 0;
    for (uint16_t i : stored) {
      const MemoKey member = family.key(i);
      const int found = found_tag(memo.find(member, &tokens));
      if (found != i && ++wrong <= 3) ADD_FAILURE() << "key " << i << " finds " << found;
      const MemoKey twin{member.first, member.position, member.count, true};
      const int twin_found = found_tag(memo.find(twin, &tokens));
      if (twin_found != -1 && ++wrong <= 3) {
        ADD_FAILURE() << "the group-body twin of key " << i << " finds " << twin_found;
      }
    }
  }
}

}  // namespace
