// The output writer: the text forms partial, full, token and prefix strip, the
// TVECT dump, and the output buffer with its write-out. The statement loop owns
// the output file; it flushes, measures, closes and deletes it at the end.
#include "compiler/writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "compiler/state.h"
#include "compiler/writer_tables.h"
#include "grammar/statements.h"
#include "library/disc.h"
#include "library/dos.h"

namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kQuote = '"';
constexpr uint8_t kBackquote = '`';
constexpr uint8_t kCommentChar = ';';
constexpr uint8_t kLineEnd = 13;  // the output file's lines end with a lone CR
constexpr uint16_t kNoSubCode = 0xFFFF;
constexpr uint8_t kTokenFloor = 128;  // a text that starts at or above it starts with a token

std::array<uint8_t, kOutputBufferSize> output_buffer;
uint16_t output_fill = 0;

uint8_t* text() { return line_buffer.data(); }

uint16_t clamp_length(uint16_t length) { return std::min(length, kLineChars); }

uint16_t end_text(uint16_t length) {
  line_buffer[length] = 0;
  return length;
}

// The end (one past the closing quote, or the end of the text) of the quoted
// string that opens at `start`. A backquote pairs with the byte after it, but
// never reaches beyond the end of the text.
uint16_t quoted_end(uint16_t start, uint16_t length) {
  uint16_t at = static_cast<uint16_t>(start + 1);
  while (at < length) {
    if (line_buffer[at] == kQuote) return static_cast<uint16_t>(at + 1);
    at = static_cast<uint16_t>(at + (line_buffer[at] == kBackquote ? 2 : 1));
  }
  return length;
}

// Copies the quoted string at `from` down to `to` (to <= from); gives its length.
uint16_t copy_quoted(uint16_t from, uint16_t to, uint16_t length) {
  const uint16_t end = quoted_end(from, length);
  const uint16_t count = static_cast<uint16_t>(end - from);
  std::memmove(text() + to, text() + from, count);
  return count;
}

// The characters beside which a blank is surplus; the blank is one of them.
constexpr std::string_view kOperators = "=+-/*\\^&|~, ";

// What a character is to the writer's passes: one table lookup for all of them.
enum CharFlag : uint8_t {
  kEndsText = 1,      // NUL
  kIsBlank = 2,       // ' '
  kOpensQuote = 4,    // '"'
  kOpensComment = 8,  // ';'
  kIsOperator = 16,   // one of kOperators
  kIsWordChar = 32,   // letters, digits, _ ` and 127: what SHORTEN_KEYWORDS cuts
};
// A character with none of these is ordinary: COMPACT_LINE copies it as it is.
constexpr uint8_t kNotOrdinary = kEndsText | kIsBlank | kOpensQuote | kOpensComment;

constexpr std::array<uint8_t, 256> make_char_flags() {
  std::array<uint8_t, 256> flags{};
  flags[0] = kEndsText;
  flags[kBlank] = kIsBlank;
  flags[kQuote] = kOpensQuote;
  flags[kCommentChar] = kOpensComment;
  for (char ch : kOperators) flags[static_cast<uint8_t>(ch)] |= kIsOperator;
  for (unsigned ch = '0'; ch <= '9'; ++ch) flags[ch] |= kIsWordChar;
  for (unsigned ch = 'A'; ch <= 'Z'; ++ch) flags[ch] |= kIsWordChar;
  for (unsigned ch = 'a'; ch <= 'z'; ++ch) flags[ch] |= kIsWordChar;
  for (const uint8_t ch : {uint8_t{'_'}, uint8_t{'`'}, uint8_t{0x7F}}) flags[ch] |= kIsWordChar;
  return flags;
}
constexpr std::array<uint8_t, 256> kCharFlags = make_char_flags();

bool is_operator(uint8_t ch) { return (kCharFlags[ch] & kIsOperator) != 0; }

bool is_word_char(uint8_t ch) { return (kCharFlags[ch] & kIsWordChar) != 0; }

bool is_letter(uint8_t ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

uint8_t fold(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch; }

uint16_t statement_code() { return tvect_word(2); }

// The SET option's sub-code: the one-value KEYWORD token after the head.
uint16_t set_sub_code() {
  if (tvect.length < 8 || tvect.bytes[4] != 0x05 || tvect.bytes[5] != 0x01) return kNoSubCode;
  return tvect_word(6);
}

uint8_t token_value(unsigned number) { return static_cast<uint8_t>(256 - number); }

// The catalogue's count of leading keyword words for a statement or SET option.
unsigned keyword_words(uint16_t code) {
  if (code == kSet) {
    const SetOptionFacts* option = set_option_facts(set_sub_code());
    return option != nullptr ? option->words : 0;
  }
  return code < kStatementTableSize ? kStatementCatalogue[code].words : 0;
}

uint16_t compact_text(uint8_t* to, unsigned words);

// The compacted text and its CR. While the buffer has room for the longest text and its
// CR, the text is made where WRITE_LINE would copy it to, and the line is left as read;
// otherwise it is made in place and goes to WRITE_LINE.
void write_compacted(unsigned words) {
  if (output_fill + kLineChars < kOutputBufferSize) {
    output_fill = static_cast<uint16_t>(output_fill +
                                        compact_text(output_buffer.data() + output_fill, words));
    output_buffer[output_fill++] = kLineEnd;
    return;
  }
  WRITE_LINE(text(), COMPACT_LINE(words));
}

void write_partial_strip() { write_compacted(0); }

void write_full_strip(uint16_t code) {
  if (code == 0) {
    WRITE_LINE(text(), COMPACT_LABEL(COMPACT_LINE()));
  } else {
    write_compacted(keyword_words(code));
  }
}

void write_token_strip(uint16_t code) {
  uint16_t length = 0;
  if (code == 0) {
    length = COMPACT_LABEL(COMPACT_LINE());
  } else {
    length = COMPACT_LINE(code < kNumericAssign ? keyword_words(code) : 0);
    length = TOKENIZE_OPERANDS(TOKENIZE_STATEMENT(length));
  }
  WRITE_LINE(text(), length);
}

void write_prefix_strip(uint16_t code) {
  uint16_t length = COMPACT_LINE(code != 0 && code < kNumericAssign ? keyword_words(code) : 0);
  std::array<uint8_t, 2> prefix{0, 0};
  if (code == 0) {
    length = COMPACT_LABEL(length);
  } else if (code < kNumericAssign) {
    if (code < kStatementTableSize) prefix = {0xFE, token_value(code)};
  } else if (code == kNumericAssign) {
    prefix = {0xFC, 0xFF};
  } else if (code == kStringAssign) {
    prefix = {0xFB, 0xFF};
  }
  // Like the line's CR, the prefix goes out unchecked: a failed write was reported.
  if (prefix[0] != 0) (void)PUT_OUTPUT(prefix.data(), 2);
  WRITE_LINE(text(), length);
}

// One record: the TVECT length word, little-endian, then that many TVECT bytes.
void write_tvect_record() {
  const uint16_t count = std::min(tvect.length, kTvectCapacity);
  std::array<uint8_t, 2 + kTvectCapacity> record;
  record[0] = static_cast<uint8_t>(count & 0xFF);
  record[1] = static_cast<uint8_t>(count >> 8);
  std::copy_n(tvect.bytes.begin(), count, record.begin() + 2);
  (void)PUT_OUTPUT(record.data(), static_cast<uint16_t>(2 + count));
}

}  // namespace

// The first form switch that is on decides: /X, /1, /S, /Z, /P; none writes
// nothing. Nothing is written either while no output file is open (/X with one
// file name).
void WRITE_STATEMENT() {
  if (!output_file.open) return;
  const uint16_t code = statement_code();
  if (run_options.tvect_dump) {
    write_tvect_record();
  } else if (run_options.partial_strip) {
    write_partial_strip();
  } else if (run_options.full_strip) {
    write_full_strip(code);
  } else if (run_options.token_strip) {
    write_token_strip(code);
  } else if (run_options.prefix_strip) {
    write_prefix_strip(code);
  }
}

// Partial strip whatever form was chosen, also with none; nothing under /X.
void WRITE_ERROR_LINE() {
  if (run_options.tvect_dump || !output_file.open) return;
  write_partial_strip();
}

// Stores bytes behind the fill count. When they do not fit, the buffer is
// written out first; if that fails nothing is stored and the result is false.
// A record that fills the buffer exactly stays in it until the next byte.
bool PUT_OUTPUT(const uint8_t* bytes, uint16_t count) {
  while (count > kOutputBufferSize) {  // more than a buffer: in buffer-sized pieces
    if (!PUT_OUTPUT(bytes, kOutputBufferSize)) return false;
    bytes += kOutputBufferSize;
    count = static_cast<uint16_t>(count - kOutputBufferSize);
  }
  if (output_fill + count > kOutputBufferSize) {
    if (!FLUSH_OUTPUT()) return false;
    output_fill = 0;
  }
  if (count > 0) std::memcpy(output_buffer.data() + output_fill, bytes, count);
  output_fill = static_cast<uint16_t>(output_fill + count);
  return true;
}

// Writes the buffer's content to the output file; the caller empties it after
// success. A failed or short write gives false, and the run's first one prints
// "Error writing to file: "; the bytes that did not reach the file stay, so the
// next overflow tries them again. Bytes a short write did deliver are dropped from
// the buffer, so a retry cannot write them twice.
bool FLUSH_OUTPUT() {
  if (output_fill == 0) return true;
  uint16_t written = 0;
  const DosError error = WRITE(output_file.handle, output_buffer.data(), output_fill, &written);
  if (error == 0 && written == output_fill) return true;
  if (written > 0 && written < output_fill) {
    output_fill = static_cast<uint16_t>(output_fill - written);
    std::memmove(output_buffer.data(), output_buffer.data() + written, output_fill);
  }
  file_error = 0xFF;
  if (write_error_shown == 0) DOS_STRING_OUT("Error writing to file: \r\n$");
  write_error_shown = 0xFF;
  return false;
}

// The text and one CR. Neither store is checked: a lost text may still leave its CR.
// When both fit in the buffer they go in at once, as the two stores would put them.
void WRITE_LINE(const uint8_t* line, uint16_t length) {
  if (output_fill + length < kOutputBufferSize) {
    std::memcpy(output_buffer.data() + output_fill, line, length);
    output_fill = static_cast<uint16_t>(output_fill + length);
    output_buffer[output_fill++] = kLineEnd;
    return;
  }
  (void)PUT_OUTPUT(line, length);
  (void)PUT_OUTPUT(&kLineEnd, 1);
}

void reset_writer() { output_fill = 0; }

namespace {

// COMPACT_LINE's copy of the quoted string that opens at *from, down to *to (never
// after *from), to the closing quote; a backquote pairs with the byte after it, NUL
// excepted. Both move on past the string.
void copy_quoted_text(const uint8_t** from, uint8_t** to) {
  const uint8_t* in = *from;
  uint8_t* out = *to;
  *out++ = *in++;
  while (*in != 0) {
    const uint8_t quoted = *in++;
    *out++ = quoted;
    if (quoted == kQuote) break;
    if (quoted == kBackquote && *in != 0) *out++ = *in++;
  }
  *from = in;
  *to = out;
}

// COMPACT_LINE's pass, from line_buffer to `to`: line_buffer itself, or a buffer of
// kLineChars bytes or more apart from it. Gives the length; stores no NUL.
//
// One pass over the text with the four steps' rules combined. Quoted text is copied
// as it is. A run of blanks outside it goes when it stands first (leading blanks),
// last or before the comment (trailing blanks), or beside an operator character: the
// one written before it or the one after the run. Otherwise it becomes one blank.
// The keyword words are cut as the text is written, in the same places as
// SHORTEN_KEYWORDS afterwards: a cut keeps a run's first four characters, word
// characters like the ones it drops, so whether the character written before a blank
// is an operator does not change. The text after the last word to cut, most of
// every line, has a loop of its own that counts no words.
uint16_t compact_text(uint8_t* const to, unsigned words) {
  // The text ends at the first NUL, at kLineChars at the latest; every read below
  // stops at that NUL, so none passes the end of the buffer.
  line_buffer[kLineChars] = 0;
  const uint8_t* in = text();  // in place: reads ahead of out
  uint8_t* out = to;
  unsigned run = 0;  // word characters written of the word being cut
  // A character written after a word's run, or a quoted string, ends that word.
  const auto passed_over = [&] {
    --words;
    run = 0;
  };
  while (words > 0) {
    const uint8_t ch = *in;
    const uint8_t flags = kCharFlags[ch];
    if ((flags & kNotOrdinary) == 0) {
      ++in;
      if ((flags & kIsWordChar) != 0) {
        if (run < 4) *out++ = ch;
        ++run;
      } else {
        *out++ = ch;
        passed_over();
      }
    } else if (flags & kIsBlank) {
      do ++in;
      while (*in == kBlank);
      const uint8_t after = kCharFlags[*in];
      if (out > to && (after & (kEndsText | kOpensComment | kIsOperator)) == 0 &&
          !is_operator(out[-1])) {
        *out++ = kBlank;
        passed_over();
      }
    } else if (flags & kOpensQuote) {
      copy_quoted_text(&in, &out);
      passed_over();
    } else {  // the end of the text or its comment
      return static_cast<uint16_t>(out - to);
    }
  }
  // The last word was ended by a character written; with none to cut from the start,
  // the leading blanks go here. Either way every blank met below follows a character
  // written, so only the characters beside it decide.
  if (out == to) {
    while (*in == kBlank) ++in;
  }
  for (;;) {
    uint8_t flags = kCharFlags[*in];
    if ((flags & kNotOrdinary) == 0) {
      do *out++ = *in++;
      while ((kCharFlags[*in] & kNotOrdinary) == 0);
      flags = kCharFlags[*in];
    }
    if (flags & kIsBlank) {
      do ++in;
      while (*in == kBlank);
      if ((kCharFlags[*in] & (kEndsText | kOpensComment | kIsOperator)) == 0 &&
          !is_operator(out[-1])) {
        *out++ = kBlank;
      }
    } else if (flags & kOpensQuote) {
      copy_quoted_text(&in, &out);
    } else {  // the end of the text or its comment
      break;
    }
  }
  return static_cast<uint16_t>(out - to);
}

}  // namespace

uint16_t COMPACT_LINE(unsigned words) { return end_text(compact_text(text(), words)); }

// Trailing blanks inside a string left open to the end of the text belong to it.
uint16_t STRIP_COMMENT(uint16_t length) {
  length = clamp_length(length);
  uint16_t from = 0;
  while (from < length && line_buffer[from] == kBlank) ++from;
  uint16_t to = 0;
  uint16_t kept = 0;  // the end of the last quoted string: blanks before it stay
  while (from < length && line_buffer[from] != kCommentChar) {
    if (line_buffer[from] == kQuote) {
      const uint16_t count = copy_quoted(from, to, length);
      from = static_cast<uint16_t>(from + count);
      to = static_cast<uint16_t>(to + count);
      kept = to;
    } else {
      line_buffer[to++] = line_buffer[from++];
    }
  }
  while (to > kept && line_buffer[to - 1] == kBlank) --to;
  return end_text(to);
}

uint16_t COLLAPSE_BLANKS(uint16_t length) {
  length = clamp_length(length);
  uint16_t from = 0;
  uint16_t to = 0;
  bool after_blank = false;
  while (from < length) {
    const uint8_t ch = line_buffer[from];
    if (ch == kQuote) {
      const uint16_t count = copy_quoted(from, to, length);
      from = static_cast<uint16_t>(from + count);
      to = static_cast<uint16_t>(to + count);
      after_blank = false;
    } else {
      ++from;
      if (ch == kBlank && after_blank) continue;
      after_blank = ch == kBlank;
      line_buffer[to++] = ch;
    }
  }
  return end_text(to);
}

uint16_t DROP_OPERATOR_BLANKS(uint16_t length) {
  length = clamp_length(length);
  uint16_t from = 0;
  uint16_t to = 0;
  while (from < length) {
    const uint8_t ch = line_buffer[from];
    if (ch == kQuote) {
      const uint16_t count = copy_quoted(from, to, length);
      from = static_cast<uint16_t>(from + count);
      to = static_cast<uint16_t>(to + count);
      continue;
    }
    if (ch == kBlank) {
      // the character before it as written out, and the one after it as read
      const bool before = to > 0 && is_operator(line_buffer[to - 1]);
      const bool after = from + 1 < length && is_operator(line_buffer[from + 1]);
      if (before || after) {
        ++from;
        continue;
      }
    }
    line_buffer[to++] = line_buffer[from++];
  }
  return end_text(to);
}

uint16_t COMPACT_LABEL(uint16_t length) {
  length = clamp_length(length);
  if (length <= 9) return end_text(length);
  uint16_t kept = 8;
  while (kept > 0 && line_buffer[kept - 1] == kBlank) --kept;
  line_buffer[kept++] = ':';
  return end_text(kept);
}

// Cuts the first n runs of word characters to 4, n the catalogue's word count of the
// statement or SET option.
// After each run one more character is passed over, whatever it is; when that
// character opens a quoted string the whole string is passed over, so no word
// inside it is cut.
uint16_t SHORTEN_KEYWORDS(uint16_t length) {
  length = clamp_length(length);
  uint16_t at = 0;
  for (unsigned words = keyword_words(statement_code()); words > 0 && at < length; --words) {
    uint16_t run = 0;
    while (at + run < length && is_word_char(line_buffer[at + run])) ++run;
    if (run > 4) {
      const uint16_t tail = static_cast<uint16_t>(at + run);
      std::memmove(text() + at + 4, text() + tail, length - tail);
      length = static_cast<uint16_t>(length - (run - 4));
      run = 4;
    }
    at = static_cast<uint16_t>(at + run);
    if (at < length && line_buffer[at] == kQuote) {
      at = quoted_end(at, length);
    } else {
      ++at;
    }
  }
  return end_text(length);
}

uint16_t TOKENIZE_STATEMENT(uint16_t length) {
  length = clamp_length(length);
  const uint16_t code = statement_code();
  uint16_t replaced = 0;
  uint8_t marker = 0;
  uint8_t value = 0;
  NameMatch name{};
  if (code == kSet) {
    // Sub-code 0 names no option: its token replaces nothing.
    const uint16_t sub_code = set_sub_code();
    if (sub_code < kSetTableSize) {
      const SetOptionFacts* option = set_option_facts(sub_code);
      replaced = option != nullptr ? option->replaced : 0;
      marker = 0xFF;
      value = token_value(sub_code);
    }
  } else if (code < kStatementTableSize) {
    replaced = kStatementCatalogue[code].replaced;
    marker = 0xFE;
    value = token_value(code);
  } else if (code == kNumericAssign) {
    if (LOOKUP_VARIABLE('N', kNNames, length, &name)) {
      replaced = name.length;
      marker = 0xFC;
      value = token_value(name.position);
    }
  } else if (code == kStringAssign) {
    if (LOOKUP_VARIABLE('S', kSNames, length, &name)) {
      marker = 0xFB;
    } else if (LOOKUP_VARIABLE('V', kVNames, length, &name)) {
      marker = 0xFA;
    }
    if (marker != 0) {
      replaced = name.length;
      value = token_value(name.position);
    }
  }
  if (marker == 0) return end_text(length);
  replaced = std::min(replaced, length);
  // The text grows by 2 less what is replaced; past the line's room its end is cut.
  const uint16_t rest =
      std::min<uint16_t>(static_cast<uint16_t>(length - replaced), kLineChars - 2);
  std::memmove(text() + 2, text() + replaced, rest);
  line_buffer[0] = marker;
  line_buffer[1] = value;
  return end_text(static_cast<uint16_t>(rest + 2));
}

uint16_t TOKENIZE_OPERANDS(uint16_t length) {
  length = clamp_length(length);
  if (length < 2 || line_buffer[0] < kTokenFloor) return end_text(length);
  uint16_t from = 2;
  uint16_t to = 2;
  NameMatch name{};
  while (from < length) {
    const uint8_t ch = line_buffer[from];
    if (ch == kQuote) {
      const uint16_t count = copy_quoted(from, to, length);
      from = static_cast<uint16_t>(from + count);
      to = static_cast<uint16_t>(to + count);
    } else if (is_letter(ch) && LOOKUP_OPERAND_KEYWORD(from, length, &name)) {
      line_buffer[to++] = token_value(name.position);
      from = static_cast<uint16_t>(from + name.length);
    } else {
      line_buffer[to++] = line_buffer[from++];
    }
  }
  return end_text(to);
}

bool LOOKUP_NAME(std::span<const uint8_t> table, uint16_t position, uint16_t length,
                 NameMatch* found) {
  length = clamp_length(length);
  size_t at = 0;
  unsigned number = 0;
  while (at < table.size()) {
    const uint8_t size = table[at];
    ++number;
    const size_t name = at + 1;
    at = name + size;
    if (at > table.size()) return false;  // a cut-off table entry ends the walk
    if (size == 0 || position + size > length) continue;
    bool same = true;
    for (uint8_t i = 0; same && i < size; ++i) {
      same = fold(line_buffer[position + i]) == fold(table[name + i]);
    }
    if (same) {
      found->position = static_cast<uint8_t>(number);
      found->length = size;
      return true;
    }
  }
  return false;
}

// Only the names that begin with the character at `position` can match; the index
// holds them in the table's order, so the first that matches is LOOKUP_NAME's.
bool LOOKUP_OPERAND_KEYWORD(uint16_t position, uint16_t length, NameMatch* found) {
  length = clamp_length(length);
  if (position >= length) return false;
  const std::span<const uint8_t> table = kOperandKeywordTable;
  const NameIndex& index = kOperandKeywordIndex;
  const uint8_t first = fold(line_buffer[position]);
  for (unsigned entry = index.group_start[first]; entry < index.group_start[first + 1u]; ++entry) {
    const size_t at = index.at[entry];
    const uint8_t size = table[at];
    if (position + size > length) continue;
    bool same = true;
    for (uint8_t i = 1; same && i < size; ++i) {
      same = fold(line_buffer[position + i]) == fold(table[at + 1 + i]);
    }
    if (same) {
      found->position = index.position[entry];
      found->length = size;
      return true;
    }
  }
  return false;
}

// The table walk meets the two-digit names first, so a second digit after a first
// one of 1 to 9 makes the name when its number is in the table; one digit otherwise.
bool LOOKUP_VARIABLE(uint8_t letter, uint8_t count, uint16_t length, NameMatch* found) {
  length = clamp_length(length);
  const auto digit = [](uint8_t ch) { return ch >= '0' && ch <= '9'; };
  if (length < 2 || fold(line_buffer[0]) != letter || !digit(line_buffer[1])) return false;
  unsigned number = line_buffer[1] - '0';
  uint8_t size = 2;
  if (length >= 3 && number > 0 && digit(line_buffer[2]) &&
      number * 10 + (line_buffer[2] - '0') < count) {
    number = number * 10 + (line_buffer[2] - '0');
    size = 3;
  }
  if (number >= count) return false;
  found->position = static_cast<uint8_t>(count - number);
  found->length = size;
  return true;
}
