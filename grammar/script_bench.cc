// Time per PARSE_STATEMENT call with the shipped table: a line of each statement family,
// every statement and SET option of the language in one run, and the lines whose cost
// grows with their nesting. The benchmarks register themselves; the grammar benchmark's
// main runs them with its own.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "grammar/engine.h"
#include "grammar/script_grammar.h"
#include "grammar/script_lines.h"

namespace {

// The line buffer as the statement loop hands it over: 256 characters and the NUL.
using LineBuffer = std::array<uint8_t, 257>;

LineBuffer line_buffer(const std::string& line) {
  LineBuffer buffer{};
  std::memcpy(buffer.data(), line.data(), std::min<std::size_t>(line.size(), 256));
  return buffer;
}

std::string nest(int depth, const std::string& open, const std::string& inner,
                 const std::string& close) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

std::string repeat_joined(int count, const std::string& item, const std::string& joint) {
  std::string s = item;
  for (int i = 1; i < count; ++i) s += joint + item;
  return s;
}

struct BenchLine {
  std::string name;
  std::string line;
};

// One line per family of statements, early and late ones within their letter, and the
// lines that fill the TVECT or nest. The deepest nests that the budget allows (32
// brackets in a numeric expression, 41 around a condition) double their time with each
// level and take far too long to run here: the series below shows the doubling.
std::vector<BenchLine> family_lines() {
  std::vector<BenchLine> lines = {
      {"comment_empty", ""},
      {"comment_star", "* GOTO anything"},
      {"comment_semicolon", "    ; blanks, then a comment"},
      {"label", "LOOPSTART:"},
      {"label_12_letters", "ABCDEFGHIJKL: ; cut to 8"},
      {"num_assignment", "N1 = N2 + 3 * N4[5] - 0x10"},
      {"str_assignment", "S1 = \"name: \" & S2(1:8) & V3"},
      {"first_of_a", "ACCEPT \"x\""},
      {"last_of_a", "ATSCREEN 1, 2, 3 S1"},
      {"colour_box", "BOX 1, 2, 3, 4, (LTGREEN, BLUE)"},
      {"c_clear", "CLEAR (WHITE)"},
      {"d_dos", "DOS \"dir\" WAIT"},
      {"d_last", "DBOX 1, 2, 3, 4, 7"},
      {"e_ebls", "EBLS &mask, \"x\""},
      {"e_endwhile", "ENDWHILE"},
      {"f_fopen", "FOPENI \"data.txt\" TEXT BINARY"},
      {"f_last", "FWRITE \"x\" 3"},
      {"goto_label", "GOTO LOOPSTART"},
      {"gosub_computed", "GOSUB S1"},
      {"h_help", "HELP 3"},
      {"if_goto", "IF N1 EQ 3 AND N2 LT N3 GOTO DONE"},
      {"if_alone", "IF NOT (SUCCESS OR FOUND) XOR ZERO N1"},
      {"if_find", "IF FIND S1 \"ok\" N2 BYE"},
      {"else_statement", "ELSE N1 = 0"},
      {"k_keyget", "KEYGET S1"},
      {"l_log", "LOG MARK ON"},
      {"m_last", "MCR N1"},
      {"on_escape", "ON ESCAPE GOSUB HANDLER"},
      {"p_printer", "PRINTER ON"},
      {"q_quit", "QUIT"},
      {"r_last", "RDIR \"c:\\\""},
      {"s_strfmt", "STRFMT S1, \"%d %s\", N1, S2"},
      {"s_switch", "SWITCH N1"},
      {"t_tsinput", "TSINPUT (5) N1, N2, N3"},
      {"u_until", "UNTIL N1 GE 10"},
      {"v_version", "VERSION N1"},
      {"w_last", "WRITE \"x\" 3"},
      {"set_first", "SET 25"},
      {"set_alarm", "SET ALARM ON ; with a comment"},
      {"set_ascii", "SET ASCII UP_LF CR_LF"},
      {"set_baud", "SET BAUD 19.2"},
      {"set_last", "SET ZMODEM AUTO ON"},
      {"set_host_gfail", "SET HOST 1"},
      {"syntax_error", "WAIT FOR IT"},
      {"syntax_error_letter_n", "NOTHING HERE"},
      {"sum_27_terms_254_bytes", "N1=" + repeat_joined(27, "1", "+")},
      {"sum_28_terms_fails", "N1=" + repeat_joined(28, "1", "+")},
      {"sum_126_terms", "N1=" + repeat_joined(126, "1", "+")},
      {"if_tvect_overflow_fd", "IF " + repeat_joined(8, "N1 EQ 1", " AND ") +
                                   " AND ZERO 1 AND ZERO 1 AND ZERO 1 GOTO ABCDEFGH"},
      {"budget_out_brackets_33", "N1=" + nest(33, "(", "1", ")")},
      {"budget_out_conditions_42", "WHILE " + nest(42, "(", "SUCCESS", ")")},
  };
  for (int depth : {4, 8, 12, 16, 18, 20}) {
    lines.push_back({"brackets_" + std::to_string(depth), "N1=" + nest(depth, "(", "1", ")")});
  }
  for (int depth : {4, 8, 12, 16, 18, 20}) {
    lines.push_back(
        {"while_brackets_" + std::to_string(depth), "WHILE " + nest(depth, "(", "SUCCESS", ")")});
  }
  for (int depth : {4, 8, 12, 14}) {
    lines.push_back({"if_brackets_" + std::to_string(depth),
                     "IF " + nest(depth, "(", "N1 EQ 1", ")") + " GOTO DONE"});
  }
  return lines;
}

void parse_one(benchmark::State& state, const std::string& line) {
  const LineBuffer text = line_buffer(line);
  std::array<uint8_t, 256> tvect{};
  uint16_t result = 0;
  bool ok = false;
  for (auto _ : state) {
    ok = PARSE_STATEMENT(text.data(), tvect.data(), 256, script_grammar(), 0, &result);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(tvect.data());
  }
  state.SetLabel(ok ? "ok " + std::to_string(result) + " bytes"
                    : "fail@" + std::to_string(result) + " #" + std::to_string(tvect[0]));
}

// Every statement and SET option line once per iteration; the time per line is the
// iteration time over the number of lines (reported as the "lines" rate).
void parse_every_line(benchmark::State& state) {
  std::vector<LineBuffer> texts;
  for (const auto& c : script_lines::kStatements) texts.push_back(line_buffer(c.line));
  for (const auto& c : script_lines::kSetOptions) {
    texts.push_back(line_buffer(std::string("SET ") + c.line));
  }
  std::array<uint8_t, 256> tvect{};
  uint16_t result = 0;
  for (auto _ : state) {
    for (const LineBuffer& text : texts) {
      const bool ok = PARSE_STATEMENT(text.data(), tvect.data(), 256, script_grammar(), 0, &result);
      benchmark::DoNotOptimize(ok);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(texts.size()));
  state.SetLabel(std::to_string(texts.size()) + " lines");
}

const bool registered = [] {
  benchmark::RegisterBenchmark("script_lines/every_statement_and_option", parse_every_line);
  for (const BenchLine& l : family_lines()) {
    benchmark::RegisterBenchmark(("script_lines/" + l.name).c_str(), parse_one, l.line);
  }
  return true;
}();

}  // namespace
