// The statement loop: the prompts for missing files, the source read line by line
// through a 2048-byte buffer into the line buffer, each line parsed and routed to
// the checks and the writer, and at the end the output file measured and closed.
#pragma once

#include <cstdint>

inline constexpr uint16_t kInputBufferSize = 2048;

// What the source gives next.
enum class SourceResult : uint8_t {
  kData,   // a byte, or a piece of the file
  kEnd,    // the data has ended
  kError,  // DOS reported a read error (its message is printed)
};

// Records the start time, asks for missing files, reads and processes every line,
// then measures, flushes, closes and (after syntax errors, without /K) deletes the
// output file.
void RUN_STATEMENT_LOOP();

// The next line into line_buffer, tabs expanded, at most 256 characters and NUL.
// False at the end of the input. It scans the input buffer itself; GET_CHAR takes
// the source byte by byte from the same read position.
[[nodiscard]] bool READ_LINE();

// The next byte of the source.
[[nodiscard]] SourceResult GET_CHAR(uint8_t* ch);

// Reads the next piece of up to 2048 bytes. kEnd when nothing came; kError after
// printing "Error reading file: " and the name. Once the input has ended it stays
// ended.
[[nodiscard]] SourceResult FILL_INPUT();

// Parses the line buffer and routes the result.
void PROCESS_LINE();

// Classifies a parsed line by its statement code: comment, label or statement.
void DISPATCH_STATEMENT();

// Empties the input buffer; part of reset_program_state() (taviq.h).
void reset_reader();
