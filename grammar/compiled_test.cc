// The compiled parser of the shipped table against the plain engine, where the
// compiled one differs from the interpreter: the hand-over to the memo engine at any
// point of a line, the token writes near the capacity, its own reading of numbers and
// word characters, and what it leaves to the interpreter. (The differential tests of
// memo_test.cc compare all three engines on every line they parse.)
#include "grammar/compiled.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "generators/gramasm/assembler.h"
#include "generators/gramcc/gramcc.h"
#include "grammar/actions.h"
#include "grammar/engine.h"
#include "grammar/script_grammar.h"
#include "grammar/script_lines.h"
#include "grammar/script_parser.h"
#include "grammar/table_format.h"
#include "grammar/test_support.h"

// compiled_cases.cc
const GrammarDescriptor& compiled_cases_grammar();
CompiledParser compiled_cases_compiled_parser();

namespace {

std::string plain(std::string_view line, uint16_t capacity = 256, uint16_t start_node = 0) {
  const EngineScope e(ParseEngine::kPlain);
  return dump_parse(script_grammar(), line, capacity, start_node);
}

// Parses on the default engine; true in *compiled when the compiled parser ran it.
std::string fast(std::string_view line, uint16_t capacity = 256, uint16_t start_node = 0,
                 bool* compiled = nullptr) {
  std::string shown = dump_parse(script_grammar(), line, capacity, start_node);
  if (compiled != nullptr) *compiled = last_parse_counts().compiled;
  return shown;
}

std::string nest(int depth, std::string_view open, std::string_view inner, std::string_view close) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

TEST(CompiledParser, RunsTheShippedTableOnly) {
  bool compiled = false;
  EXPECT_EQ(fast("SET BAUD 9600", 256, 0, &compiled), plain("SET BAUD 9600"));
  EXPECT_TRUE(compiled);
  // The same bytes elsewhere are another table: the memo engine runs it.
  const Grammar copy = must_assemble(R"gram(
node line:
    "CLEAR"=7 EOL
)gram");
  (void)dump_parse(copy.descriptor(), "CLEAR");
  EXPECT_FALSE(last_parse_counts().compiled);
}

// With any limit, down to none, the line is handed to the memo engine somewhere in its
// nests, and the result stays the plain engine's.
TEST(CompiledParser, HandsOverAtEveryPoint) {
  std::vector<std::string> lines = {
      "N1=" + nest(7, "(", "1", ")"),
      "IF ((N1 EQ (2)) AND NOT (ZERO N3)) GOTO LOOP",
      "S1 = \"name: \" & S2(1:8) & \" at \" & S3",
      "UNTIL NOT (NOT (ZERO N1) AND FOUND) OR (N2 GT 3)",
      "N1=1+1+1+1+1+1+1+1+1+1+1+1+1+1",
      "WHILE (" + nest(5, "(", "SUCCESS", ")") + ")",
      "ATSAY 1, 2, (YELLOW), \"Dialling \" & S1",
      "N1 = (2",  // fails deep in a nest
      "@LABEL:",
  };
  for (const auto& c : script_lines::kStatements) lines.emplace_back(c.line);
  for (const std::string& line : lines) {
    const std::string expected = plain(line);
    for (const uint32_t limit : {0u, 1u, 2u, 3u, 4u, 6u, 9u, 13u, 20u, 40u, 100u}) {
      const CallLimitScope calls(limit);
      EXPECT_EQ(fast(line), expected) << line << " with a limit of " << limit;
    }
  }
}

// The limit is a depth (in budget, a call's cost a level), given back as each
// activation returns: five operands one after another (each an expression of a few
// levels) stay in the compiled parser with a limit of 12 (they stand 11 deep), a sum of
// 25 operands (about half a level each) under the default limit, and a bracket nest (about four
// levels a bracket) that reaches the limit is handed over; the results stay the other
// engines'.
TEST(CompiledParser, TheLimitIsADepth) {
  std::string sum = "N1=1";
  for (int i = 1; i < 25; ++i) sum += "+1";
  struct Case {
    const char* name;
    std::string line;
    uint32_t limit;
    bool handed_over;
  };
  const Case cases[] = {
      {"five operands in a row, a limit of 12", "BOX 1, 2, 3, 4, 7", 12, false},
      {"five operands in a row, a limit of 10", "BOX 1, 2, 3, 4, 7", 10, true},
      {"a sum of 25, the default limit", sum, kCompiledCallLimit, false},
      {"a sum of 25, a limit of 8", sum, 8, true},
      {"a nest of 3, the default limit", "N1=" + nest(3, "(", "1", ")"), kCompiledCallLimit, false},
      {"a nest of 12, a limit of 64", "N1=" + nest(12, "(", "1", ")"), 64, false},
      {"a nest of 16, a limit of 40", "N1=" + nest(16, "(", "1", ")"), 40, true},
  };
  for (const Case& c : cases) {
    std::string expected;
    {
      const EngineScope memo(ParseEngine::kMemo);  // the plain engine's, far quicker on nests
      expected = dump_parse(script_grammar(), c.line);
    }
    const CallLimitScope calls(c.limit);
    bool compiled = false;
    EXPECT_EQ(fast(c.line, 256, 0, &compiled), expected) << c.name;
    EXPECT_TRUE(compiled) << c.name;
    EXPECT_EQ(last_parse_counts().memo_stats.lookups > 0, c.handed_over) << c.name;
  }
}

// Bracket nests run out of budget (0xFF) on their first way down, before anything is
// parsed twice, so the plain engine is quick on those deep enough to abort (and only on
// those). The compiled parser meets the floor itself with the default limit, or with
// none, its rejections just above the floor; with a small limit the memo engine meets it.
TEST(CompiledParser, BudgetRunsOutAsInTheInterpreter) {
  struct Nest {
    const char* before;
    const char* open;
    const char* inner;
    const char* close;
  };
  for (const Nest& n : {Nest{"N1=", "(", "1", ")"}, Nest{"S1=", "(", "S2", ")"}}) {
    int depth = 1;
    const auto line = [&](int d) { return n.before + nest(d, n.open, n.inner, n.close); };
    {
      const EngineScope memo(ParseEngine::kMemo);
      while (line(depth).size() <= 256 &&
             dump_parse(script_grammar(), line(depth)).find("#FF") == std::string::npos) {
        ++depth;
      }
    }
    ASSERT_LE(line(depth).size(), 256u) << n.before << n.open << ": no depth runs out of budget";
    for (int d = depth; d <= depth + 3 && line(d).size() <= 256; ++d) {
      const std::string expected = plain(line(d));
      EXPECT_NE(expected.find("#FF"), std::string::npos) << line(d);
      for (const uint32_t limit : {0xFFFFFFFFu, kCompiledCallLimit, 64u, 5u}) {
        const CallLimitScope calls(limit);
        EXPECT_EQ(fast(line(d)), expected) << line(d) << " with a limit of " << limit;
      }
    }
  }
}

// Every statement and SET option line with every TVECT capacity from none to more than
// it needs: the overflow is met at each token write.
TEST(CompiledParser, TokensNearTheCapacity) {
  std::vector<std::string> lines;
  for (const auto& c : script_lines::kStatements) lines.emplace_back(c.line);
  for (const auto& c : script_lines::kSetOptions) lines.push_back(std::string("SET ") + c.line);
  for (const std::string& line : lines) {
    for (uint16_t capacity = 0; capacity <= 40; ++capacity) {
      EXPECT_EQ(fast(line, capacity), plain(line, capacity)) << line << " capacity " << capacity;
    }
  }
}

// The compiled parser reads ordinary numbers itself and leaves the rest to CDA32.
TEST(CompiledParser, NumbersAsTheInterpreterReadsThem) {
  for (const char* line : {
           "N1=0",          "N1=7",           "N1 =   42",     "N1=00012",       "N1=999999999",
           "N1=1234567890", "N1=4294967295",  "N1=4294967296", "N1=99999999999", "N1=0x1F",
           "N1=0X",         "N1=0xFFFFFFFF1", "N1=-5",         "N1=+ 7",         "N1 = - -3",
           "N1=12AB",       "SET BAUD 9600",  "PAUSE 1 ; x",   "N1=1 2",
       }) {
    for (const uint16_t capacity : {uint16_t{256}, uint16_t{6}, uint16_t{8}, uint16_t{9}}) {
      EXPECT_EQ(fast(line, capacity), plain(line, capacity)) << line << " capacity " << capacity;
    }
  }
}

TEST(CompiledParser, WordCharactersAreTheActionsOwn) {
  for (int ch = 0; ch < 256; ++ch) {
    EXPECT_EQ(compiled::kWordChar[static_cast<std::size_t>(ch)],
              is_word_char(static_cast<uint8_t>(ch)))
        << ch;
  }
}

// A start inside a node, and a text without a NUL in reach, are the interpreter's.
TEST(CompiledParser, LeavesTheRestToTheInterpreter) {
  bool compiled = true;
  EXPECT_EQ(fast("CLEAR", 256, 3, &compiled), plain("CLEAR", 256, 3));
  EXPECT_FALSE(compiled);
  const std::string endless(0x10000, 'N');
  EXPECT_EQ(fast(endless, 256, 0, &compiled), plain(endless));
  EXPECT_FALSE(compiled);
}

// The small grammars' table is the kept one, with its compiled parser, while it lives;
// then the shipped table again.
struct CasesTable {
  CasesTable() {
    keep_table_program(compiled_cases_grammar());
    keep_compiled_parser(compiled_cases_grammar(), compiled_cases_compiled_parser());
  }
  ~CasesTable() {
    keep_table_program(script_grammar());
    keep_compiled_parser(script_grammar(), script_compiled_parser());
  }
  CasesTable(const CasesTable&) = delete;
  CasesTable& operator=(const CasesTable&) = delete;
};

std::string repeat(std::string_view s, int times) {
  std::string r;
  for (int i = 0; i < times; ++i) r += s;
  return r;
}

// Each small grammar from its node, on the lines that take its ways, with the plain
// engine, the memo engine and the compiled parser (which must have run them).
TEST(CompiledParser, SmallGrammars) {
  std::ifstream in(std::string(TAVIQ_SOURCE_DIR) + "/grammar/compiled_cases.gram");
  std::stringstream source;
  source << in.rdbuf();
  const Grammar g = must_assemble(source.str());
  const GrammarDescriptor& table = compiled_cases_grammar();
  ASSERT_EQ(g.bytes, std::vector<uint8_t>(table.nodes, table.nodes + table.node_size));
  struct Case {
    const char* node;
    std::vector<std::string> lines;
    std::vector<uint16_t> capacities = {256};
  };
  std::vector<std::string> budget_lines;
  for (int depth = 20; depth <= 80; ++depth) {
    budget_lines.push_back(nest(depth, "(", "x", ")"));
    budget_lines.push_back(nest(depth, "(", "y", ")") + "!");
    budget_lines.push_back(nest(depth / 2, "[", nest(depth - depth / 2, "(", "z", ")"), "]") + "?");
    budget_lines.push_back(nest(depth, "{", "x", "}") + "!");
    budget_lines.push_back(nest(depth, "(", "x", "]"));
  }
  std::vector<std::string> recorded_lines = {
      "N1",  "!N1",        "(N1)",  "(N1&N2)", "!(N1)&N2",    "((N1))",    "!(!N1&N2)", "(N1",
      "N1&", "N1&(N2)&N3", "!(N1)", "!((N1))", "!(N1&!(N2))", "!(N1)&!N2", "!N1&N2",    "!!(N1)"};
  for (int depth = 3; depth <= 9; depth += 3) recorded_lines.push_back(nest(depth, "(", "N1", ")"));
  const std::vector<Case> cases = {
      {"ordered", {"DO", "dos", "DOSX", "x", ""}},
      {"ordered-eol", {"DO", "dos", "DOSX"}},
      {"group-min-1", {"AC", "BC", "X", "C"}},
      {"group-min-0", {"<AB", "<AC", "<"}},
      {"counted", {"A", "AA", "AAA", "AAAA"}},
      {"repeats-255", {repeat("A", 255), repeat("A", 256), ""}},
      {"max-0", {"AA", "B"}},
      {"restore-alternative", {"AB", "AC"}},
      {"restore-iteration", {"ABABAC", "AC"}},
      {"restore-call", {"ABC!", "ABC?"}},
      {"furthest", {"ABX", "A", "AX"}},
      {"furthest-blanks", {"A   B", "A   C"}},
      {"overflow-group", {"AA", "AAA", "AAAAAAAAA"}, {0, 1, 4, 10, 256}},
      {"overflow-stands", {"AAA", "B"}, {0, 3, 8, 256}},
      {"overflow-replaced", {"AAA"}, {0, 4, 8, 256}},
      {"word-needs-two", {"", "X"}, {0, 1, 2, 3, 4, 256}},
      {"accept", {"A;", "AA; rest ignored", "AAA", "B"}},
      {"gfail", {"SET", "host", "HOSTX"}},
      {"gfail-group", {"AAA", "AA!", "!"}},
      {"finish", {"A", "AB", "DDD", "C", "DX"}},
      {"quiet-elements", {"A  ", "AB"}},
      {"number",
       {"N12", "N 12x", "N - -+ 7", "N -12", "N0x0A", "n0x1f", "N 4294967295", "N 4294967296",
        "N 999999999", "N 1234567890", "N 0x100000000", "N 0X", "N", "N x", "N 00"},
       {256, 5, 6, 7}},
      {"text",
       {R"("abc")", R"("")", R"(" a b "rest)", R"("a`"b")", R"("``")", R"("a`)", R"("abc)",
        "\"" + repeat("t", 300), "\"" + repeat("t", 254) + "\"", "\"" + repeat("t", 255) + "\"",
        "\"" + repeat("t", 256) + "\"", "\"" + repeat("`t", 256)},
       {256, 300, 0, 1, 2, 3, 4, 5, 6}},
      {"text-delimiters", {"  a;b", ",x", "", "a`,b;c", "`;,", "a`", "`"}, {256, 0, 1, 2, 3, 4}},
      {"keywords", {"abc", "   AbCdef", "AB", "A^Z", "a~z", "\xE9", "\xC9", "ABC"}, {256, 3, 5, 6}},
      {"names",
       {"&ab=c_d", "& x = y", "&=", "&" + repeat("n", 255) + "=m", "&" + repeat("n", 256) + "=m",
        "#word.", "#.", "# w.", "A?", "c ?", "D?", "q!", "Q!", "q"},
       {256, 1, 3, 6}},
      {"dispatch",
       {"ALPHA", "alpha", "BETA", "B", "BX", "GAMMA", "DELTA", "7", "", "  ", "Z", "EPSILON", "e",
        "E", "12", "-3", "?", "EMIT"},
       {256, 1, 2, 3, 5}},
      {"dispatch-group", {"AE", "ABCDE", "ABCDAE", "DDF", "G", "AG ", "AH", "ABCDEF"}},
      {"shared", {"N1", "N1+N2", "(N1+N2)+N3", "((N1))", "(N1", "N1+", "N1+(N2+(N3))"}},
      {"shared-fails", {"N1!", "N1?", "N1", "X", "(N1)?", "N1 x"}, {256, 0, 1, 2, 5, 6}},
      {"shared-grows", {"N1!", "N1+N2*", "N1+N2", "N1+", "(N1)+(N2)"}, {256, 0, 5, 10, 12}},
      {"shared-emits",
       {"N1;", "N1,", "N1;N2,N3;", "N1,N2;N3,N4;N5,", "N1;N2", ""},
       {256, 0, 3, 4, 9, 12, 20}},
      {"shared-first-byte", {"N1AB", "N1AC", "N1A", "N1", "(N1)AB"}, {256, 0, 1, 4, 5, 6, 9, 14}},
      {"shared-rewritten", {"N?", "N#", "NQ", "Q"}, {0, 1, 4, 5, 8, 256}},
      {"recorded", recorded_lines, {256, 0, 1, 2, 3, 5, 8, 13}},
      {"recorded-lead", {"!?!x", "!?!x&", "!x", "!?Z&", "!?!?!x"}, {0, 3, 4, 5, 7, 8, 256}},
      {"emit-head",
       {"<Q", "<N1", "<s 1", "N1", "S1", "Q", "X", "", "n 2"},
       {0, 1, 3, 4, 5, 7, 8, 12, 256}},
      {"pass-then",
       {"+N1", "+ N1", "N1", " N1", "+", "x", "++N1", "-N", "- N", "N", "*/Q", "* / Q", "/Q", "Q",
        "*Q"}},
      {"recorded-first-byte", {"N?", "N#", "Nx", "N"}, {0, 1, 4, 5, 6, 8, 256}},
      {"tests-itself", {"Y", "X", "y!", "C", "c", "", "  ", "Z"}, {0, 1, 2, 3, 4, 256}},
      {"found-once",
       {"A B", "AB", "A  C", "<QZ", "< Q Z", "<Q!Z", "<Q", "Wxy .", "W.", "E", " e", "A"},
       {0, 2, 4, 256}},
      {"budget", budget_lines},
      {"budget-r", budget_lines},
  };
  const CasesTable kept;
  int aborted = 0;  // budget lines that run out
  for (const Case& c : cases) {
    const uint16_t start = g.offset(c.node);
    ASSERT_NE(start, 0xFFFF) << c.node;
    for (const uint16_t capacity : c.capacities) {
      for (const std::string& line : c.lines) {
        std::string expected;
        std::string memo;
        {
          const EngineScope e(ParseEngine::kPlain);
          expected = dump_parse(table, line, capacity, start);
        }
        {
          const EngineScope e(ParseEngine::kMemo);
          memo = dump_parse(table, line, capacity, start);
        }
        aborted += expected.find("#FF") != std::string::npos;
        EXPECT_EQ(memo, expected) << c.node << " \"" << line << "\" capacity " << capacity;
        for (const uint32_t limit : {kCompiledCallLimit, 0xFFFFFFFFu, 3u, 0u}) {
          const CallLimitScope calls(limit);
          EXPECT_EQ(dump_parse(table, line, capacity, start), expected)
              << c.node << " \"" << line << "\" capacity " << capacity << " limit " << limit;
          EXPECT_TRUE(last_parse_counts().compiled) << c.node;
        }
      }
    }
  }
  EXPECT_GT(aborted, 20) << "the budget lines do not reach the floor";
}

// gramcc takes only tables that close as gramasm closes them; it names what it met.
TEST(Gramcc, RefusesTablesOfAnotherShape) {
  struct Case {
    const char* name;
    std::vector<uint8_t> table;
    const char* message;
  };
  const Case cases[] = {
      {"empty", {}, "a table of this size"},
      {"undecodable element", {0x03, 0x09, 0x00}, "an element that cannot be decoded"},
      {"END inside a group", {0x0B, 0x01, 0x00, 0x0C, 0x00, 0x01, 0x00}, "a group"},
      {"call outside the table", {0x0F, 0xFF, 0x00, 0x00}, "a call outside the table"},
  };
  for (const Case& c : cases) {
    std::string code;
    std::string error;
    EXPECT_FALSE(compile_table(c.table, "parser", "test", &code, &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
  const GrammarDescriptor& g = script_grammar();
  std::string code;
  std::string error;
  ASSERT_TRUE(compile_table({g.nodes, g.node_size}, "parser", "test", &code, &error)) << error;
  EXPECT_NE(code.find("bool parser(Parse& p, uint16_t start_node, bool* success)"),
            std::string::npos);
}

// With its source, each function is named after its rule and has the rule above it;
// without, after its offset.
TEST(Gramcc, NamesFunctionsAfterTheirRules) {
  const std::string source =
      "node start: \"A\" [ a-b ] a_b\n"
      "node a-b: \"B\" ( \"C\" | \"\\\\ " +
      std::string(80, 'x') +
      "\" ) | \"D\"\n"
      "node a_b: EOL\n";
  std::string error;
  const Grammar g = assemble_grammar(source, &error);
  ASSERT_TRUE(g.ok) << error;
  const std::vector<RuleText> rules = rules_of(g, source);
  std::string named;
  ASSERT_TRUE(compile_table(g.bytes, "parser", "t", &named, &error, rules)) << error;
  struct Case {
    const char* name;
    std::string text;
  };
  const Case present[] = {
      {"node",
       "// start: \"A\" [ a-b ] a_b\n// (node at 0)\nbool start_rule(Parse& p, int budget) {"},
      {"group", "// group of start: [ a-b ]\n// (group body at 5)\nbool start_g1("},
      {"the node of a clash takes its offset",
       "bool a_b_rule_" + std::to_string(g.offset("a-b")) + "(Parse& p, int budget) {"},
      {"the other one too", "bool a_b_rule_" + std::to_string(g.offset("a_b")) + "("},
      {"a group of the node with a dash", "bool a_b_g1(Parse& p, int budget) {"},
      {"the entry calls the start by name", "*success = start_rule(p, kBudgetStart);"},
      {"no comment line ends in a backslash", "\"\\\\\n"},
  };
  for (const Case& c : present) {
    if (std::string_view(c.name).rfind("no ", 0) == 0) {
      EXPECT_EQ(named.find(c.text), std::string::npos) << c.name << "\n" << named;
    } else {
      EXPECT_NE(named.find(c.text), std::string::npos) << c.name << "\n" << named;
    }
  }
  EXPECT_EQ(named.find("bool n0("), std::string::npos);
  std::string plain;
  ASSERT_TRUE(compile_table(g.bytes, "parser", "t", &plain, &error)) << error;
  EXPECT_NE(plain.find("// node at 0\nbool n0(Parse& p, int budget) {"), std::string::npos);
  EXPECT_NE(plain.find("bool g5(Parse& p, int budget) {"), std::string::npos);
}

}  // namespace
