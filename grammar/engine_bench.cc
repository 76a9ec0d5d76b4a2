// Time per PARSE_STATEMENT call on representative lines: a small test grammar written
// here, and the shipped table (script_grammar()), each line with the plain engine, the
// memo engine and (the shipped table's) compiled parser. Add a line by adding a row below.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "generators/gramasm/assembler.h"
#include "grammar/engine.h"
#include "grammar/script_grammar.h"
#include "grammar/table_format.h"

namespace {

// A small language in the shape of the script grammar: line kinds, first-letter
// dispatch, right-nested expressions with brackets, conditions and labels.
constexpr const char* kTestGrammar = R"gram(
tilde word
node line:
    EMIT(0x0105, 0xFFFF) ("\x0C" | "*" | line-end)
  | statement line-end
  | EMIT(0x0105, 0) {label-char}1..8 ~ ":" line-end
node line-end: (";" | EOL) ACCEPT
node word: SKIP_WORD
node label-char: RANGE('A', 'Z') letter | RANGE('0', '9') digit
node letter: "A"=65 | "B"=66 | "C"=67 | "D"=68 | "E"=69 | "F"=70 | "G"=71 | "H"=72 | "I"=73
  | "J"=74 | "K"=75 | "L"=76 | "M"=77 | "N"=78 | "O"=79 | "P"=80 | "Q"=81 | "R"=82 | "S"=83
  | "T"=84 | "U"=85 | "V"=86 | "W"=87 | "X"=88 | "Y"=89 | "Z"=90
node digit: "0"=48 | "1"=49 | "2"=50 | "3"=51 | "4"=52 | "5"=53 | "6"=54 | "7"=55 | "8"=56 | "9"=57
node statement:
    EMIT(0x0105, 1000) num-var "=" num-expr
  | RANGE('A', 'M') a-to-m
  | RANGE('N', 'Z') n-to-z
node a-to-m: "ALAR"=1 ~ on-off | "GOSU"=2 ~ label-ref | "GOTO"=3 ~ label-ref
  | "IF"=4 condition | "HANG"=5 ~ | "CLS"=6
node n-to-z: "PRIN"=7 ~ expr-list | "WAIT"=8 ~ num-expr | "SET"=9 ~ option
node option: "ALAR"=1 ~ on-off | "HOST" GFAIL | "BAUD"=2 ~ NUMBER
node on-off: "ON"=1 | "OFF"=0
node label-ref: num-expr | EMIT(0x0005) {label-char}1..8 ~
node expr-list: {num-expr [","]}0..100
node num-var: "N"=(0,0) NUMBER ["[" num-expr "]"]
node num-expr: operand operator num-expr | operand
node operand: ["+"=0xFFFD | "-"=0xFFFB] ("("=0xFFFF num-expr ")"=0xFFFE | num-var | NUMBER | string)
node string: "\"" TEXT("\"") "\""
node operator: "+"=0xFFFD | "-"=0xFFFB | "*"=0xFFFA | "/"=0xFFF9 | "="=0xFFF8
node condition: ["NOT"=0xFFFF] simple logic condition | ["NOT"=0xFFFF] simple
node simple: num-expr relation num-expr
node logic: "AND"=0xFFFC | "OR"=0xFFFB
node relation: "EQ"=0xFFF9 | "NE"=0xFFF8 | "LT"=0xFFF7 | "GT"=0xFFF4
)gram";

struct BenchLine {
  const char* name;
  std::string line;
  bool plain = true;  // false: the plain engine would take too long
};

std::string nest(int depth, const std::string& open, const std::string& inner,
                 const std::string& close) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

// Lines for the test grammar above.
const std::vector<BenchLine> kTestLines = {
    {"empty", ""},
    {"comment", "* anything at all"},
    {"label", "MYLABEL:"},
    {"set_alarm", "SET ALARM ON ; with a comment"},
    {"assignment", "N1 = N2 + 3 * N4[5] - 0x10"},
    {"goto_label", "GOTO LOOPSTART"},
    {"print_list", "PRINT \"total\", N1, N2 + N3, \"done\""},
    {"condition", "IF N1 EQ 3 AND N2 LT N3 OR NOT N4 GT 0"},
    {"brackets_6", "N1 = ((((((1))))))"},
    {"brackets_12", "N1 = ((((((((((((1))))))))))))"},
    {"syntax_error", "WAIT FOR IT"},
    {"gfail", "SET HOST"},
};

// Lines for the shipped table: typical statements, then nests. The deepest nests that a
// 256-character line allows within the budget: 29 brackets in a numeric expression parse
// (32 still run out of TVECT, not of budget), 31 around a condition, 27 around the
// comparison of IF ... GOTO, 38 NOT ( ... ) around a ZERO test; shallower ones show the
// plain engine doubling its time with each level; the last is the costliest line a
// search for one found. The plain engine runs only where it ends in reasonable time.
const std::vector<BenchLine> kScriptLines = {
    {"empty", ""},
    {"comment", "* anything at all"},
    {"semicolon_comment", "   ; a comment after blanks"},
    {"label", "MYLABEL:"},
    {"set_alarm", "SET ALARM ON ; with a comment"},
    {"assignment", "N1 = N2 + 3 * N4[5] - 0x10"},
    {"goto_label", "GOTO LOOPSTART"},
    {"if_goto", "IF N1 EQ 3 AND N2 LT N3 GOTO DONE"},
    {"if_alone", "IF NOT (SUCCESS OR FOUND) XOR ZERO N1"},
    {"string_assignment", "S1 = \"name: \" & S2(1:8) & \" at \" & S3"},
    {"locate_print", "LOCATE N1+2, 10 PRINT \"ready\""},
    {"strfmt", "STRFMT S1, \"%d %s\", N1, S2"},
    {"set_zmodem", "SET ZMODEM AUTO ON"},
    {"syntax_error", "WAIT FOR IT"},
    {"sum_27_terms", "N1=1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1"},
    {"brackets_4", "N1=" + nest(4, "(", "1", ")")},
    {"brackets_8", "N1=" + nest(8, "(", "1", ")")},
    {"brackets_12", "N1=" + nest(12, "(", "1", ")")},
    {"brackets_16", "N1=" + nest(16, "(", "1", ")")},
    {"brackets_29_deepest", "N1=" + nest(29, "(", "1", ")"), false},
    {"brackets_32_tvect_full", "N1=" + nest(32, "(", "1", ")"), false},
    {"while_conditions_4", "WHILE " + nest(4, "(", "SUCCESS", ")")},
    {"while_conditions_8", "WHILE " + nest(8, "(", "SUCCESS", ")")},
    {"while_conditions_12", "WHILE " + nest(12, "(", "SUCCESS", ")")},
    {"while_conditions_31_deepest", "WHILE " + nest(31, "(", "SUCCESS", ")"), false},
    {"if_goto_conditions_4", "IF " + nest(4, "(", "N1 EQ 1", ")") + " GOTO DONE"},
    {"if_goto_conditions_8", "IF " + nest(8, "(", "N1 EQ 1", ")") + " GOTO DONE"},
    {"if_goto_conditions_27_deepest", "IF " + nest(27, "(", "N1 EQ 1", ")") + " GOTO DONE", false},
    {"until_not_38_deepest", "UNTIL " + nest(38, "NOT (", "ZERO N1", ")") + " AND FOUND", false},
    {"costliest_found",
     "UNTI1111 (NOT ((NOT((NOT(((NOT (NOT (NOT (NOT  (NOT(NOT (NOT NOT (NOTNOT ((NOT NOT (NOT "
     "(((NOT (NOT(  (NOT  ((NOT(NOT (NOT  (NOT (NOT (NOT(((NOT  (( (\"N+ aOT  D (1\" 1NOT ()R: "
     "SUC,C\"a\"E1RO a(SUCCESZ+RNX1[ + :N1a\"SU]1\"a\"NOT(S(((11N1C\"SE[)() AND ,\"a\"1\"SUC",
     false},
};

uint8_t tvect[256];

void run_line(benchmark::State& state, const GrammarDescriptor* grammar, std::string line,
              ParseEngine engine) {
  const auto* text = reinterpret_cast<const uint8_t*>(line.c_str());
  uint16_t result = 0;
  bool ok = false;
  set_parse_engine(engine);
  for (auto _ : state) {
    ok = PARSE_STATEMENT(text, tvect, sizeof tvect, *grammar, 0, &result);
    benchmark::DoNotOptimize(result);
  }
  const ParseCounts counts = last_parse_counts();
  set_parse_engine(ParseEngine::kCompiled);
  state.counters["elements"] = static_cast<double>(counts.elements);
  if (counts.memo) {
    state.counters["stored"] = counts.memo_stats.stored;
    state.counters["hits"] = counts.memo_stats.hits;
    state.counters["token_bytes"] = counts.memo_stats.token_bytes;
    state.counters["refused"] = counts.memo_stats.refused;
  }
  state.SetLabel(ok ? "ok, " + std::to_string(result) + " bytes"
                    : "fail@" + std::to_string(result) + " reason " + std::to_string(tvect[0]));
}

// Each line on the plain engine (where it is quick enough), the memo engine and, for a
// table that has one, the compiled parser.
void register_lines(const char* family, const GrammarDescriptor* grammar,
                    const std::vector<BenchLine>& lines, bool compiled) {
  struct Run {
    ParseEngine engine;
    const char* name;
  };
  for (const BenchLine& l : lines) {
    if (l.line.size() > 256) {
      std::fprintf(stderr, "%s/%s is longer than a line\n", family, l.name);
      std::exit(EXIT_FAILURE);
    }
    for (const Run& r : {Run{ParseEngine::kPlain, "plain"}, Run{ParseEngine::kMemo, "memo"},
                         Run{ParseEngine::kCompiled, "compiled"}}) {
      if ((r.engine == ParseEngine::kPlain && !l.plain) ||
          (r.engine == ParseEngine::kCompiled && !compiled)) {
        continue;
      }
      const std::string name = std::string(family) + "/" + l.name + "/" + r.name;
      benchmark::RegisterBenchmark(name.c_str(), run_line, grammar, l.line, r.engine);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  static const Grammar test_grammar = assemble_grammar(kTestGrammar, &error, "bench.gram");
  if (!test_grammar.ok) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return EXIT_FAILURE;
  }
  static const GrammarDescriptor test_descriptor = test_grammar.descriptor();
  register_lines("test", &test_descriptor, kTestLines, false);
  register_lines("script", &script_grammar(), kScriptLines, true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return EXIT_SUCCESS;
}
