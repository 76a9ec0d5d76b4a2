// The statement loop and the source reader. The checks, the writer and the
// messages are called from here in a fixed order for every line.
#include "compiler/statement_loop.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "checks/checks.h"
#include "compiler/byte_words.h"
#include "compiler/messages.h"
#include "compiler/run_control.h"
#include "compiler/state.h"
#include "compiler/writer.h"
#include "grammar/engine.h"
#include "grammar/script_grammar.h"
#include "grammar/statements.h"
#include "grammar/table_format.h"
#include "library/crtkbd.h"
#include "library/disc.h"
#include "library/dos.h"

namespace {

constexpr uint8_t kTab = 9;
constexpr uint8_t kLf = 10;
constexpr uint8_t kCr = 13;
constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kFirstOrdinary = kCtrlZ + 1;  // the bytes the reader copies as they are
constexpr size_t kTabStop = 8;

std::array<uint8_t, kInputBufferSize> input_buffer{};
uint16_t fill_count = 0;
uint16_t read_position = 0;
bool input_ended = false;
bool read_failed = false;

// Copies from[0, limit) to `to` up to the first byte of 26 or less and gives the count.
// Eight bytes at a time while eight are left: a word that holds the stop is stored
// whole, so to[count, limit) may hold bytes past the count (the reader ends the text
// with a NUL at the count), never past to[limit).
size_t copy_ordinary(const uint8_t* from, uint8_t* to, size_t limit) {
  size_t taken = 0;
  while (taken + 8 <= limit) {
    const uint64_t word = byte_words::load(from + taken);
    byte_words::store(to + taken, word);
    const uint64_t stops = byte_words::bytes_below(word, kFirstOrdinary);
    if (stops != 0) return taken + byte_words::first_marked(stops);
    taken += 8;
  }
  while (taken < limit && from[taken] > kCtrlZ) {
    to[taken] = from[taken];
    ++taken;
  }
  return taken;
}

void measure_and_close_output() {
  if (FILE_SIZE(input_file.handle, &input_file_size) != 0) input_file_size = 0;
  // A failed write has been reported by the writer; the run goes on.
  (void)FLUSH_OUTPUT();
  if (FILE_SIZE(output_file.handle, &output_file_size) != 0) output_file_size = 0;
  (void)CLOSE(output_file.handle);
  output_file.handle = -1;  // the open flag stays: the summary shows both sizes
  // After a failed read or write the file holds less than the script: it must not
  // stay looking whole, /K or not. Only the regular file this run created or emptied
  // is deleted, never a device or what its name leads to now.
  DOS_RELEASE_OUTPUT((syntax_error_found != 0 && run_options.keep_output == 0) || file_error != 0);
}

}  // namespace

void RUN_STATEMENT_LOOP() {
  TIMESTAMP(&start_time);
  line_prefix_state = LinePrefix::kInLoop;
  DOS_STRING_OUT("\r\n$");
  if (input_file.open == 0 && !PROMPT_INPUT()) return;
  if (output_file.open == 0 && run_options.output_wanted != 0 && !PROMPT_OUTPUT()) return;
  while (READ_LINE()) {
    ++run_counters.lines;
    PROCESS_LINE();
  }
  if (!read_failed) source_read_to_end = 0xFF;
  if (output_file.open != 0) measure_and_close_output();
}

// Scans the filled bytes of the input buffer itself instead of taking byte after byte
// from GET_CHAR: the ordinary bytes (above 26) are copied in runs, up to the next
// control byte, the line's room or the piece's end.
bool READ_LINE() {
  size_t stored = 0;
  for (;;) {
    if (read_position >= fill_count) {
      const SourceResult result = FILL_INPUT();
      if (result == SourceResult::kError) return false;  // what was stored is dropped
      if (result == SourceResult::kEnd) {
        if (stored == 0) return false;
        break;
      }
    }
    // read_position < fill_count <= kInputBufferSize and stored < kLineChars here.
    const uint8_t* const from = input_buffer.data() + read_position;
    uint8_t* const to = line_buffer.data() + stored;
    const size_t left = static_cast<size_t>(fill_count - read_position);
    const size_t limit = std::min(left, kLineChars - stored);
    const size_t taken = copy_ordinary(from, to, limit);
    stored += taken;
    read_position = static_cast<uint16_t>(read_position + taken);
    if (stored == kLineChars) break;  // the rest of the line is a line of its own
    if (taken == left) continue;      // the piece is used up
    const uint8_t ch = from[taken];
    if (ch == kCtrlZ) {
      // Not taken: every later call meets it again, so nothing after it is read.
      if (stored == 0) return false;
      break;
    }
    ++read_position;
    if (ch == kCr) {
      // An LF already in the piece would be passed over by the next call: pass it now.
      if (read_position < fill_count && input_buffer[read_position] == kLf) ++read_position;
      break;
    }
    if (ch == kLf) continue;
    if (ch == kTab) {
      // Stops at 8, 16, ... 256: the blanks never run past the line's room.
      do {
        line_buffer[stored++] = ' ';
      } while (stored % kTabStop != 0 && stored < kLineChars);
    } else {
      line_buffer[stored++] = ch;
    }
    if (stored == kLineChars) break;
  }
  line_buffer[stored] = 0;
  return true;
}

SourceResult GET_CHAR(uint8_t* ch) {
  if (read_position >= fill_count) {
    const SourceResult result = FILL_INPUT();
    if (result != SourceResult::kData) return result;
  }
  *ch = input_buffer[read_position++];
  return SourceResult::kData;
}

SourceResult FILL_INPUT() {
  if (input_ended) return SourceResult::kEnd;
  uint16_t bytes_read = 0;
  if (READ(input_file.handle, input_buffer.data(), kInputBufferSize, &bytes_read) != 0) {
    input_ended = true;
    read_failed = true;
    fill_count = 0;
    read_position = 0;
    file_error = 0xFF;
    DOS_STRING_OUT("Error reading file: $");
    const char* name = input_file.expanded_name.data();
    DOS_STRDISP_CNT(reinterpret_cast<const uint8_t*>(name), static_cast<int16_t>(LEN_ASCIIZ(name)));
    DOS_STRING_OUT("\r\n$");
    return SourceResult::kError;
  }
  fill_count = bytes_read <= kInputBufferSize ? bytes_read : kInputBufferSize;
  read_position = 0;
  if (fill_count == 0) {
    input_ended = true;
    return SourceResult::kEnd;
  }
  return SourceResult::kData;
}

void PROCESS_LINE() {
  uint16_t result = 0;
  static const GrammarDescriptor& grammar = script_grammar();
  if (PARSE_STATEMENT(line_buffer.data(), tvect.bytes.data(), kTvectCapacity, grammar, 0,
                      &result)) {
    tvect.length = result;
    DISPATCH_STATEMENT();
    return;
  }
  tvect.length = 0;  // a failed parse leaves only its reason byte
  Finding failed{FindingKind::kSyntaxError};
  failed.line = run_counters.lines;
  failed.column = result;  // the furthest position reached
  failed.reason = tvect.bytes[0];
  run_findings().found(failed);
  WRITE_ERROR_LINE();
}

void DISPATCH_STATEMENT() {
  // The head and the code read in place (tvect_word's bounds are met here): an
  // out-of-line call each would cost more than the rest of this routine.
  const uint16_t length = tvect.length;
  const uint8_t* const bytes = tvect.bytes.data();
  if (length < 2 || length > kTvectCapacity ||
      static_cast<uint16_t>(bytes[0] | bytes[1] << 8) != kStatementHead) {
    Finding unrecognized{FindingKind::kUnrecognizedTvect};
    unrecognized.line = run_counters.lines;
    run_findings().found(unrecognized);
    return;
  }
  const uint16_t code = length < 4 ? 0 : static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
  if (code == kComment) {
    ++run_counters.comments;  // comment lines are never written
    return;
  }
  if (code == kLabel) {
    ++run_counters.labels;
  } else {
    ++run_counters.statements;
  }
  CHECK_LINE(
      ParsedLine{std::span<const uint8_t>(tvect.bytes.data(), tvect.length), run_counters.lines},
      run_findings());
  WRITE_STATEMENT();
}

void reset_reader() {
  input_buffer.fill(0);
  fill_count = 0;
  read_position = 0;
  input_ended = false;
  read_failed = false;
}
