// The grammar assembler: bytes of a small grammar against a hand-assembled table, the
// generated fragment and the dump, and its error messages.
#include "generators/gramasm/assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Assembler, EveryElementFormAgainstAHandAssembledTable) {
  const char* source = R"(# A comment line.
node start:   # the start node
    "DO"=7 ~ EOL
  | "S"=(0, 0x1FF) TEXT("\"") { NAME_ACTION "," }1..8 FAIL
  | [ EMIT(0x0105, 65535) RANGE('A', 'M') ] ( GFAIL | NEVER ) NOTE("n") BYTES(20)
node word-tail: SKIP_WORD RANGE('\'') ACTION() NAME_ACTION(3) ACCEPT FINISH NOP TRACE_ON TRACE_OFF
tilde word-tail
)";
  const std::vector<uint8_t> want = {
      // node start @0
      0x05, 2, 'D', 'O', 1, 7, 0,                   // "DO"=7
      0x0F, 0x43, 0x00,                             // ~: CALL word-tail
      0x10,                                         // EOL
      0x0D,                                         // |
      0x05, 1, 'S', 2, 0x00, 0x00, 0xFF, 0x01,      // "S"=(0, 0x1FF)
      0x03, 1, '"',                                 // TEXT("\"")
      0x0B,                                         // {
      0x04, 0,                                      // NAME_ACTION
      0x05, 1, ',', 0,                              // ","
      0x0C, 1, 8,                                   // }1..8
      0x0A,                                         // FAIL
      0x0D,                                         // |
      0x0B,                                         // [
      0x06, 3, 0x01, 0x00, 0x05, 0x01, 0xFF, 0xFF,  // EMIT(0x0105, 65535)
      0x06, 3, 0x02, 0x00, 'A', 0x00, 'M', 0x00,    // RANGE('A', 'M')
      0x0C, 0, 1,                                   // ]
      0x0B, 0x07, 0x0D, 0x02, 0x0C, 1, 1,           // ( GFAIL | NEVER )
      0x11, 1, 'n',                                 // NOTE("n")
      0x14,                                         // BYTES(20)
      0x00,                                         // END
      // node word-tail @0x43
      0x06, 1, 0x00, 0x00,              // SKIP_WORD
      0x06, 2, 0x02, 0x00, '\'', 0x00,  // RANGE('\'')
      0x06, 0,                          // ACTION()
      0x04, 1, 0x03, 0x00,              // NAME_ACTION(3)
      0x08, 0x09, 0x0E, 0x12, 0x13,     // ACCEPT FINISH NOP TRACE_ON TRACE_OFF
      0x00,                             // END
  };
  std::string error;
  const Grammar g = assemble_grammar(source, &error, "t.gram");
  ASSERT_TRUE(g.ok) << error;
  EXPECT_EQ(g.bytes, want);
  EXPECT_EQ(g.offset("start"), 0);
  EXPECT_EQ(g.offset("word-tail"), 0x43);
  EXPECT_EQ(g.offset("missing"), 0xFFFF);
  EXPECT_EQ(g.tilde, "word-tail");
}

TEST(Assembler, EmptyAlternativesAndStringEscapes) {
  std::string error;
  const Grammar g = assemble_grammar(R"(node S: "a\\\x0C" | [ ] |)", &error);
  ASSERT_TRUE(g.ok) << error;
  const std::vector<uint8_t> want = {0x05, 3,    'a', '\\', 0x0C, 0,   0x0D,
                                     0x0B, 0x0C, 0,   1,    0x0D, 0x00};
  EXPECT_EQ(g.bytes, want);
}

TEST(Assembler, NameActionWordsOnlyWhenTheBracketTouches) {
  std::string error;
  const Grammar g = assemble_grammar(R"(node S: NAME_ACTION ("A") NAME_ACTION(5))", &error);
  ASSERT_TRUE(g.ok) << error;
  const std::vector<uint8_t> want = {0x04, 0, 0x0B, 0x05, 1, 'A', 0,   0x0C,
                                     1,    1, 0x04, 1,    5, 0,   0x00};
  EXPECT_EQ(g.bytes, want);
}

TEST(Assembler, ErrorsNameFileAndLine) {
  struct Bad {
    std::string source;
    std::string message;
  };
  std::string big;  // 260 nodes of 261 bytes: n252 would start above 0xFFFF
  for (int i = 0; i < 260; ++i) {
    big += "node n" + std::to_string(i) + ": \"" + std::string(255, 'k') + "\"=1\n";
  }
  const Bad bads[] = {
      {"node S: X", "t.gram:1: node X is not defined"},
      {"node S: \"A\"\n\nnode S: \"B\"", "t.gram:3: node S is defined twice (first at line 1)"},
      {"node S: ( \"A\"\n  | \"B\"",
       "t.gram:2: unbalanced brackets: ')' missing for the bracket opened at line 1"},
      {"node S: \"A\" )", "t.gram:1: unbalanced ')'"},
      {"node S: ( \"A\" ]", "t.gram:1: unbalanced brackets: expected ')', found ']'"},
      {"node S: \"A\"=0x10000", "t.gram:1: bad value 0x10000 (above 0xFFFF)"},
      {"node S: {\"A\"}1..300", "t.gram:1: bad value 300 (above 0xFF)"},
      {"node S: \"A\"=12ab", "t.gram:1: bad value 12ab"},
      {"node S: BYTES(256)", "t.gram:1: bad value 256 (above 0xFF)"},
      {"node S: {\"A\"} \"B\"", "t.gram:1: a repetition { } needs counts m..n"},
      {"node NUMBER: \"A\"", "t.gram:1: NUMBER is a reserved word"},
      {"node S: END", "t.gram:1: END is a reserved word"},
      {"node S:\n  \"A\" ~", "t.gram:2: ~ is used but no tilde node is declared"},
      {"tilde T\nnode S: ~", "t.gram:1: tilde node T is not defined"},
      {"node S: \"A", "t.gram:1: unterminated string"},
      {"node S: \"\\q\"", "t.gram:1: bad escape \\q"},
      {"node S: $", "t.gram:1: unexpected character '$'"},
      {"\"A\"", "t.gram:1: expected 'node' or 'tilde', found a string"},
      {"# nothing\n", "t.gram:2: no node is defined"},
      {big, "t.gram:253: node n252 would start at offset 0x100EC, above 0xFFFF"},
  };
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.source.substr(0, 40));
    std::string error;
    const Grammar g = assemble_grammar(b.source, &error, "t.gram");
    EXPECT_FALSE(g.ok);
    EXPECT_TRUE(g.bytes.empty());
    EXPECT_EQ(error, b.message);
  }
}

TEST(Assembler, GeneratedFragmentReadsBack) {
  std::string error;
  const Grammar g = assemble_grammar(
      "node S: {\"ABCDEFGHIJ\"=1 | X}0..2 EOL\nnode X: NUMBER | TEXT(\";\")", &error);
  ASSERT_TRUE(g.ok) << error;
  const std::string inc = format_inc(g.bytes, "script.gram");
  EXPECT_EQ(inc.substr(0, inc.find('\n')),
            "// Generated by gramasm from script.gram. Do not edit.");
  EXPECT_NE(inc.find("// 2 nodes, 31 bytes\n"), std::string::npos) << inc;
  EXPECT_NE(inc.find(" KEYWORD 1 "), std::string::npos) << inc;
  EXPECT_NE(inc.find(" CALL 1 "), std::string::npos) << inc;
  EXPECT_NE(inc.find("\n0x0B, 0x05, 0x0A, 0x41,"), std::string::npos) << inc;
  std::vector<uint8_t> back;
  ASSERT_TRUE(parse_inc(inc, &back, &error)) << error;
  EXPECT_EQ(back, g.bytes);
  const OpCounts counts = count_ops(g.bytes);
  EXPECT_TRUE(counts.clean);
  EXPECT_EQ(counts.nodes, 2u);
  EXPECT_EQ(counts.per_op[static_cast<int>(Op::ALT)], 2u);
  EXPECT_FALSE(parse_inc("0x100,", &back, &error));
}

TEST(Assembler, DumpReadsTheTableAsText) {
  std::string error;
  const Grammar g = assemble_grammar(
      "node S: (\"ON\"=1 | \"OFF\"=0) T\nnode T: EMIT(0x0005) RANGE('A', 'Z') BYTES(99)", &error);
  ASSERT_TRUE(g.ok) << error;
  EXPECT_EQ(dump_table(g.bytes, g.nodes),
            "node S @0x0000\n"
            "  0x0000  GROUP\n"
            "  0x0001    KEYWORD \"ON\" =0x0001\n"
            "  0x0008  ALT\n"
            "  0x0009    KEYWORD \"OFF\" =0x0000\n"
            "  0x0011  ENDGROUP 1..1\n"
            "  0x0014  CALL T @0x0018\n"
            "  0x0017  END\n"
            "node T @0x0018\n"
            "  0x0018  ACTION EMIT 0x0005\n"
            "  0x001E  ACTION RANGE 'A' 'Z'\n"
            "  0x0026  ?? 0x63\n"
            "  0x0027  END\n");
}

}  // namespace
