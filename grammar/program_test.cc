// The memo engine's program against the byte code: every decoded element as the plain
// engine works it out, every activation the program rejects failing at once in the
// plain engine, and the rejection on tiny grammars aimed at where it must not apply.
#include "grammar/program.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "grammar/engine.h"
#include "grammar/scan.h"
#include "grammar/script_grammar.h"
#include "grammar/table_format.h"
#include "grammar/test_support.h"

namespace {

// Far too large for the stack.
Program& test_program() {
  static Program program;
  return program;
}

std::string show_step(const Step& s) {
  return "size " + std::to_string(s.size) + " op " + std::to_string(s.op) + " fail " +
         std::to_string(s.on_failure) + " end " + std::to_string(s.level_end);
}

// The step the plain engine's own functions give for the element at `at`.
Step byte_code_step(std::span<const uint8_t> table, std::size_t at) {
  Step s{.on_failure = kNoStop, .level_end = kNoStop};
  if (at >= table.size()) return s;
  s.op = table[at];
  std::size_t value = 0;
  if (element_size(table, at, &value)) s.size = static_cast<uint16_t>(value);
  if (make_scan(table, Scan::kAfterFailure, at, &value))
    s.on_failure = static_cast<uint16_t>(value);
  if (make_scan(table, Scan::kLevelEnd, at, &value)) s.level_end = static_cast<uint16_t>(value);
  return s;
}

void expect_steps_of(std::span<const uint8_t> table) {
  Program& program = test_program();
  program.start(table, GRAMMAR_ACTION);
  for (std::size_t at = 0; at < table.size() + 3; ++at) {
    const Step want = byte_code_step(table, at);
    EXPECT_EQ(show_step(program.step(at)), show_step(want)) << "offset " << at;
  }
}

// Every offset, element starts or not, decodes to what the byte code says: the shipped
// table, odd tables and random bytes.
TEST(Program, StepsAreTheByteCode) {
  const GrammarDescriptor& shipped = script_grammar();
  expect_steps_of(std::span<const uint8_t>(shipped.nodes, shipped.node_size));
  for (const char* source :
       {R"(node S: ("A"=1 BYTES(0)) | "A"=2)", R"(node S: BYTES(15,0xFF,0x7F) | "A"=2)",
        R"(node S: "A"=1 | "B" BYTES(5,200))", R"(node S: {"A" | "B" ["C"]}0..3 "D" | FAIL)"}) {
    SCOPED_TRACE(source);
    expect_steps_of(must_assemble(source).bytes);
  }
  std::mt19937 random(15);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bytes(1 + random() % 40);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() % 24);
    expect_steps_of(bytes);
  }
}

// What a program claims of a node it rejects: a line that starts with a character
// outside its set fails at once in the plain engine, with the caret at the start and
// the general reason. Every node of the shipped table, every first character, followed
// by a few different rests of the line.
TEST(Program, RejectedNodesFailAtOnceInThePlainEngine) {
  const GrammarDescriptor& shipped = script_grammar();
  const std::span<const uint8_t> table(shipped.nodes, shipped.node_size);
  Program& program = test_program();
  program.start(table, GRAMMAR_ACTION);
  std::set<uint16_t> nodes = {0};
  for (std::size_t at = 0, size = 0; element_size(table, at, &size); at += size) {
    if (static_cast<Op>(table[at]) == Op::CALL) {
      nodes.insert(static_cast<uint16_t>(table[at + 1] | table[at + 2] << 8));
    }
  }
  set_parse_memo(false);
  std::size_t rejecting = 0;
  for (const uint16_t node : nodes) {
    const Entry& e = program.entry(node, false);
    if (!e.rejects) continue;
    ++rejecting;
    for (int ch = 0; ch < 256; ++ch) {
      // A blank is never the character tested: blanks are skipped first.
      if (ch == ' ' || program.can_start(e, static_cast<uint8_t>(ch))) continue;
      for (const char* rest : {"", "1 X", "ET A", "(N1)"}) {
        const std::string line =
            ch == 0 ? std::string() : std::string(1, static_cast<char>(ch)) + rest;
        SCOPED_TRACE("node " + std::to_string(node) + " char " + std::to_string(ch));
        EXPECT_EQ(dump_parse(shipped, line, 256, node), "fail@0 #00");
      }
    }
  }
  set_parse_memo(true);
  EXPECT_GT(rejecting, nodes.size() / 4);  // the test tests something
}

// Tiny grammars where skipping would change the result if it applied where it must not:
// a rejected call that the budget could not have afforded, first elements that write
// (EMIT, NAME's kind byte) or succeed without a character, a group of minimum 0, a
// CHAR_RANGE call, left recursion, absent hooks. Both engines give the same on success
// and on failure.
TEST(Program, RejectionLeavesEveryResult) {
  struct Case {
    const char* source;
    std::vector<std::string> lines;
    std::vector<uint16_t> capacities;
  };
  const std::string deep = std::string(140, '(');
  const Case cases[] = {
      {R"(node S: "(" S | X | "x"=1  node X: "y"=2 | "z"=3)",
       {deep + "x", deep + "y", deep + "q", deep + "(q", std::string(141, '(') + "q", "q", ""},
       {256}},
      {R"(node S: W "!" | "A"=1 | W  node W: EMIT(0x0105, 7) "B"=2)",
       {"A", "B!", "B", "C", "", "!"},
       {256, 4, 3, 2, 1}},
      {R"(node S: N | "&"=1  node N: "&" NAME_ACTION)", {"&ab", "&", "x", ""}, {256, 1, 0}},
      {R"(node S: G "X"=1 | "Y"=2  node G: {"A"=3}0..2)", {"X", "AX", "Y", "Q", "AAY"}, {256}},
      {R"(node S: G "X"=1 | "Y"=2  node G: {"A"=3}1..2)", {"X", "AX", "Y", "Q", "AAY"}, {256}},
      {R"(node S: R "1"=1 | "2"=2  node R: RANGE('A', 'C') | RANGE('x'))",
       {"b1", "B1", "X1", "x1", "D1", "2", ""},
       {256}},
      {R"(node S: L "!" | "L"=1  node L: L "A" | "B")", {"L", "B!", "Q"}, {256}},
      {R"(node S: N | E | "0"=1  node N: NUMBER  node E: EOL)",
       {"7", "-7", "+ 7", "x", "", "0", "   "},
       {256, 4}},
      {R"(node S: K "X"=1 | "Y"=2  node K: "" "Q"=3 | "Z")", {"QX", "X", "ZX", "Y"}, {256}},
      {R"(node S: ("A"=1 | "B"=2) ("C"=3 | "D"=4) | TEXT(""))",
       {"AC", "BD", "AX", "X", ""},
       {256, 6}},
      // Keywords that share their first letter: the second one decides, in either case.
      {R"(node S: "SET"=1 EOL | "SEND"=2 EOL | "S"=3 | "SX" "Y"=4  node T: "Q")",
       {"SET", "se", "send", "SEN", "S", "SXY", "sx", "s ", "SE T", " S E"},
       {256, 4, 1}},
  };
  for (const Case& c : cases) {
    const Grammar g = must_assemble(c.source);
    for (const uint32_t hook : {kGrammarActionHook, kNoActionZero}) {
      const GrammarDescriptor d = g.descriptor(kNameActionHook, hook);
      for (const std::string& line : c.lines) {
        for (const uint16_t capacity : c.capacities) {
          SCOPED_TRACE(std::string(c.source) + " line \"" + line + "\" capacity " +
                       std::to_string(capacity));
          set_parse_memo(false);
          const std::string plain = dump_parse(d, line, capacity);
          set_parse_memo(true);
          EXPECT_EQ(dump_parse(d, line, capacity), plain);
        }
      }
    }
  }
}

}  // namespace
