// The compiler's program-wide state: run options, file state, counters, the line
// buffer and the TVECT. Single static objects, reused for every line.
#pragma once

#include <array>
#include <cstdint>

#include "library/disc.h"
#include "library/utility.h"

inline constexpr uint16_t kLineChars = 256;
inline constexpr uint16_t kTvectCapacity = 256;

// One byte per flag: 0 off, 0xFF on.
struct RunOptions {
  uint8_t partial_strip;  // /1
  uint8_t full_strip;     // /S
  uint8_t keep_output;    // /K
  uint8_t token_strip;    // /Z
  uint8_t prefix_strip;   // /P
  uint8_t tvect_dump;     // /X
  uint8_t output_wanted;  // /1 /S /Z /P
};

struct FileState {
  uint8_t open;
  int16_t handle;  // -1 while none is open
  std::array<char, kExpandedNameSize> expanded_name;
};

// 16-bit, wrapping silently.
struct RunCounters {
  uint16_t lines;
  uint16_t statements;
  uint16_t comments;
  uint16_t labels;
  uint16_t syntax_errors;
  uint16_t warnings;  // semantic warnings
};

// The TVECT length lies directly before the TVECT bytes; /X writes both.
struct TvectArea {
  uint16_t length;
  std::array<uint8_t, kTvectCapacity> bytes;
};

extern RunOptions run_options;
extern FileState input_file;
extern FileState output_file;
extern uint32_t input_file_size;
extern uint32_t output_file_size;
extern RunCounters run_counters;
extern std::array<uint8_t, kLineChars + 1> line_buffer;  // at most 256 characters and NUL
extern TvectArea tvect;
// Where the run stands for the messages: only in the statement loop do they carry
// the line prefix, the echo of the line and the caret line.
enum class LinePrefix : uint8_t { kBeforeLoop = 0, kInLoop = 1, kAfterLoop = 2 };
extern LinePrefix line_prefix_state;
// Set (0xFF) when reading the source or writing the output failed: the run then
// checked or wrote less than the script holds, so it cannot end with code 0.
extern uint8_t file_error;
// Set (0xFF) once a failed write of the output has been reported: a full disc fails
// every later write too, and the run says so once.
extern uint8_t write_error_shown;
// Set (0xFF) once the statement loop has read the source to its end; a run without
// it (a refused command line, a file that did not open, a prompt given up, a read
// error) did not check a whole source and cannot end with code 0.
extern uint8_t source_read_to_end;
// Set (0xFF) by the first syntax error and the first semantic warning. The 16-bit
// counters wrap; the exit code and the deletion of the output go by these instead.
extern uint8_t syntax_error_found;
extern uint8_t warning_found;
extern TimeStamp start_time;

// Add 1 to the syntax-errors or the semantic-warnings counter and note the finding.
void count_syntax_error();
void count_warning();

// Reads the 16-bit little-endian word at a TVECT offset; 0 when the word does not lie
// wholly within the tvect.length bytes of the current vector (cut to its buffer), so a
// short or failed vector never yields stale bytes. Inline: the loop and the writer
// read several words of every line.
inline uint16_t tvect_word(uint16_t offset) {
  const uint16_t length = tvect.length < kTvectCapacity ? tvect.length : kTvectCapacity;
  if (offset >= length || length - offset < 2) return 0;
  return static_cast<uint16_t>(tvect.bytes[offset] | (tvect.bytes[offset + 1u] << 8));
}

// Back to the state at program start; reset_program_state() (taviq.h) calls it with
// the other files' resets at the start of every run.
void reset_compiler_state();
