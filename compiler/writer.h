// The output writer: each parsed label or statement line, and each line that
// failed to parse, written to the output script in the form the run options
// choose, through a 2048-byte output buffer. Rewrites the line buffer in place.
#pragma once

#include <cstdint>

inline constexpr uint16_t kOutputBufferSize = 2048;

void WRITE_STATEMENT();   // statement code 0 or a statement; uses line_buffer and tvect
void WRITE_ERROR_LINE();  // a line that failed to parse
[[nodiscard]] bool PUT_OUTPUT(const uint8_t* bytes, uint16_t count);
[[nodiscard]] bool FLUSH_OUTPUT();  // writes the buffer; the fill count stays
void WRITE_LINE(const uint8_t* text, uint16_t length);

// Empties the output buffer; the compiler calls it before every run.
void reset_writer();
