// Looking facts up in a checked line and its TVECT for the findings' messages.
#include "checker/source_text.h"

#include <cstdio>

namespace checker {

namespace {

constexpr uint16_t kWordChars = 24;  // the most of a word a syntax error names

uint8_t upper(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch; }

bool is_word_char(uint8_t ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         ch == '^' || ch == '_' || ch == '@';
}

bool word_starts_at(const uint8_t* line, uint16_t position) {
  return position == 0 || !is_word_char(line[position - 1]);
}

// Only the line's letters are folded, so name must hold capitals. Blanks in the line are passed
// over before each character, so A B matches the name AB; what follows the last character is not
// compared.
bool label_at(const uint8_t* line, uint16_t position, const LabelName& name) {
  for (uint8_t ch : name) {
    if (ch == ' ') break;  // the name's padding
    while (line[position] == ' ') ++position;
    if (line[position] == 0 || upper(line[position]) != ch) return false;
    ++position;
  }
  return true;
}

int digit_value(uint8_t ch, bool hex) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (hex && upper(ch) >= 'A' && upper(ch) <= 'F') return upper(ch) - 'A' + 10;
  return -1;
}

// The number written from position on as the grammar's NUMBER reads it.
bool number_at(const uint8_t* line, uint16_t position, uint32_t* value) {
  while (line[position] == ' ' || line[position] == '+' || line[position] == '-') ++position;
  // 0x counts as a prefix only with a hexadecimal digit behind it; without one, as in 0xG, the
  // decimal number 0 is read. Each && stops at a NUL, so nothing after the line's end is looked
  // at.
  const bool hex = line[position] == '0' && upper(line[position + 1]) == 'X' &&
                   digit_value(line[position + 2], true) >= 0;
  if (hex) position = static_cast<uint16_t>(position + 2);
  if (digit_value(line[position], hex) < 0) return false;
  uint64_t total = 0;
  for (int digit; (digit = digit_value(line[position], hex)) >= 0; ++position) {
    total = total * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Checked after each digit: total is at most UINT32_MAX before the next step, so multiplying
    // by 16 and adding 15 cannot overflow the 64 bits, however many digits follow.
    if (total > UINT32_MAX) return false;
  }
  *value = static_cast<uint32_t>(total);
  return true;
}

}  // namespace

uint16_t label_column(const uint8_t* asciiz_line, const LabelName& name) {
  uint16_t found = 0;
  for (uint16_t position = 0; asciiz_line[position] != 0; ++position) {
    if (word_starts_at(asciiz_line, position) && label_at(asciiz_line, position, name)) {
      // No early return here: a later match overwrites an earlier one. A match at position 0 gives
      // the same result as none.
      found = position;
    }
  }
  return found;
}

uint16_t variable_column(const uint8_t* asciiz_line, char letter, uint32_t number) {
  for (uint16_t position = 0; asciiz_line[position] != 0; ++position) {
    uint32_t value = 0;
    // letter must be a capital, since only the line's byte is folded. The value is compared and
    // not the digits: for letter N and number 16 both N16 and n 0x10 match, while N160 does not.
    if (upper(asciiz_line[position]) == static_cast<uint8_t>(letter) &&
        word_starts_at(asciiz_line, position) &&
        number_at(asciiz_line, static_cast<uint16_t>(position + 1), &value) && value == number) {
      return position;
    }
  }
  return 0;
}

std::string unexpected_text(const uint8_t* asciiz_line, uint16_t position, bool cut) {
  uint16_t length = 0;
  while (length < position && asciiz_line[length] != 0) ++length;
  // The walk above stops at a NUL, so a position past the end is caught here before
  // asciiz_line[position] is read.
  if (length < position || asciiz_line[position] == 0) {
    return cut ? "the line ends here, cut at 256 characters" : "unexpected end of line";
  }
  // A failure at a blank is about what follows it: name the next word.
  uint16_t word = position;
  while (asciiz_line[word] == ' ') ++word;
  if (asciiz_line[word] == 0) return "unexpected end of line";
  if (word > position) {
    // When the word begins with a byte outside visible ASCII, end stays at word and that single
    // byte is reported below.
    uint16_t end = word;
    while (asciiz_line[end] > ' ' && asciiz_line[end] < 0x7F && end - word < kWordChars) ++end;
    if (end > word) {
      return "unexpected '" +
             std::string(reinterpret_cast<const char*>(asciiz_line + word), end - word) + "'";
    }
  }
  const uint8_t ch = asciiz_line[word];
  if (ch < 0x20 || ch >= 0x7F) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", ch);
    return std::string("unexpected byte ") + hex;
  }
  return std::string("unexpected '") + static_cast<char>(ch) + "'";
}

std::string shell_word(std::string_view word) {
  // An empty word needs quotes, or it would vanish from the command line.
  bool plain = !word.empty();
  for (char ch : word) {
    const bool safe = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                      (ch >= '0' && ch <= '9') || ch == '/' || ch == '.' || ch == '_' ||
                      ch == '-' || ch == '+' || ch == ',' || ch == ':' || ch == '@';
    plain = plain && safe;
  }
  if (plain && word.front() != '-') return std::string(word);
  bool control = false;
  // The cast matters where char is signed: a byte such as 0xC3 is negative there and would pass
  // for a control byte.
  for (const char ch : word) control = control || static_cast<uint8_t>(ch) < 0x20 || ch == 0x7F;
  if (control) {
    // $'...' with C escapes, so that the word stays on one line of the message.
    std::string quoted = "$'";
    for (const char byte : word) {
      const auto ch = static_cast<uint8_t>(byte);
      if (ch == '\\' || ch == '\'') {
        quoted += '\\';
        quoted += byte;
      } else if (ch == '\n') {
        quoted += "\\n";
      } else if (ch == '\t') {
        quoted += "\\t";
      } else if (ch == '\r') {
        quoted += "\\r";
      } else if (ch < 0x20 || ch == 0x7F) {
        quoted += '\\';
        // Three octal digits, zeros included, so that a digit following in the word is not read as
        // part of the escape: byte 0x01 and then a 2 give \0012, and 0x7F gives \177.
        quoted += static_cast<char>('0' + (ch >> 6));
        quoted += static_cast<char>('0' + ((ch >> 3) & 7));
        quoted += static_cast<char>('0' + (ch & 7));
      } else {
        quoted += byte;
      }
    }
    return quoted + "'";
  }
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes them, adds \' and opens them
  // again: it's becomes 'it'\''s'.
  for (char ch : word) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

}  // namespace checker
