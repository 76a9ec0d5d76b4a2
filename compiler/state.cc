// The compiler's program-wide state, defined once, and its reset to the state at
// program start. The run control, the loop, the messages and the writer share it.
#include "compiler/state.h"

RunOptions run_options{};
FileState input_file{};
FileState output_file{};
uint32_t input_file_size = 0;
uint32_t output_file_size = 0;
RunCounters run_counters{};
std::array<uint8_t, kLineChars + 1> line_buffer{};
TvectArea tvect{};
LinePrefix line_prefix_state = LinePrefix::kBeforeLoop;
uint8_t file_error = 0;
uint8_t write_error_shown = 0;
uint8_t source_read_to_end = 0;
uint8_t syntax_error_found = 0;
uint8_t warning_found = 0;
TimeStamp start_time{};

void count_syntax_error() {
  ++run_counters.syntax_errors;
  syntax_error_found = 0xFF;
}

void count_warning() {
  ++run_counters.warnings;
  warning_found = 0xFF;
}

void reset_compiler_state() {
  run_options = RunOptions{};
  input_file = FileState{};
  input_file.handle = -1;
  output_file = FileState{};
  output_file.handle = -1;
  input_file_size = 0;
  output_file_size = 0;
  run_counters = RunCounters{};
  line_buffer.fill(0);
  tvect = TvectArea{};
  line_prefix_state = LinePrefix::kBeforeLoop;
  file_error = 0;
  write_error_shown = 0;
  source_read_to_end = 0;
  syntax_error_found = 0;
  warning_found = 0;
  start_time = TimeStamp{};
}
