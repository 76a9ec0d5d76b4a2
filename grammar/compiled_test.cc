// The compiled parser of the shipped table against the plain engine, where the
// compiled one differs from the interpreter: the hand-over to the memo engine at any
// point of a line, the token writes near the capacity, its own reading of numbers and
// word characters, and what it leaves to the interpreter. (The differential tests of
// memo_test.cc compare all three engines on every line they parse.)
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "grammar/actions.h"
#include "grammar/compiled.h"
#include "grammar/engine.h"
#include "grammar/script_grammar.h"
#include "grammar/script_lines.h"
#include "grammar/table_format.h"
#include "grammar/test_support.h"
#include "tools/gramcc/gramcc.h"

namespace {

struct Engine {
  explicit Engine(ParseEngine engine) { set_parse_engine(engine); }
  ~Engine() { set_parse_engine(ParseEngine::kCompiled); }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
};

struct CallLimit {
  explicit CallLimit(uint32_t limit) { set_compiled_call_limit(limit); }
  ~CallLimit() { set_compiled_call_limit(kCompiledCallLimit); }
  CallLimit(const CallLimit&) = delete;
  CallLimit& operator=(const CallLimit&) = delete;
};

std::string plain(std::string_view line, uint16_t capacity = 256, uint16_t start_node = 0) {
  const Engine e(ParseEngine::kPlain);
  return dump_parse(script_grammar(), line, capacity, start_node);
}

// Parses on the default engine; true in *compiled when the compiled parser ran it.
std::string fast(std::string_view line, uint16_t capacity = 256, uint16_t start_node = 0,
                 bool* compiled = nullptr) {
  std::string shown = dump_parse(script_grammar(), line, capacity, start_node);
  if (compiled != nullptr) *compiled = last_parse_counts().compiled;
  return shown;
}

std::string nest(int depth, std::string_view open, std::string_view inner,
                 std::string_view close) {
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
      const CallLimit calls(limit);
      EXPECT_EQ(fast(line), expected) << line << " with a limit of " << limit;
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
           "N1=0", "N1=7", "N1 =   42", "N1=00012", "N1=999999999", "N1=1234567890",
           "N1=4294967295", "N1=4294967296", "N1=99999999999", "N1=0x1F", "N1=0X", "N1=0xFFFFFFFF1",
           "N1=-5", "N1=+ 7", "N1 = - -3", "N1=12AB", "SET BAUD 9600", "PAUSE 1 ; x", "N1=1 2",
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

}  // namespace
