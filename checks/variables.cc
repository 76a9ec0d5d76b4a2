// Variable numbers: the range check of every variable a statement uses, the three
// usage tables, and the end-of-run report of the used variables of each bank.
#include <cstring>

#include "checks/checks.h"
#include "checks/tvect_walk.h"
#include "library/dos.h"
#include "library/format.h"
#include "library/utility.h"

using checks_detail::finding_on;

std::array<uint8_t, kNumericVars> numeric_used;
std::array<uint8_t, kStringVars> string_used;
std::array<uint8_t, kDynamicVars> dynamic_used;

namespace {

using checks_detail::kVariableTokenSize;
constexpr uint16_t kVariableReferenceSize = 11;  // the KEYWORD token and its NUMBER token
constexpr uint8_t kUsed = 0xFF;

// A report line: the 14-character title or indent, then the entries. An entry is
// written only while the position is below 71 and takes at most 9 characters
// ("N10-N99, "), so 79 characters always suffice; CR LF '$' follow the text.
constexpr int16_t kReportLineChars = 79;
constexpr int16_t kTitleChars = 14;
constexpr int16_t kWrapPosition = 71;

std::array<uint8_t, kReportLineChars + 3> report_line;
int16_t report_position = 0;

struct Bank {
  uint8_t letter;
  const char* title;  // kTitleChars characters
  const uint8_t* used;
  uint16_t size;
};

void put_char(uint8_t ch) {
  if (report_position < kReportLineChars) report_line[static_cast<size_t>(report_position++)] = ch;
}

void put_variable(uint8_t letter, uint16_t number) {
  put_char(letter);
  const int16_t width = number < 10 ? 1 : 2;
  if (report_position + width > kReportLineChars) return;
  CBDA(number, &report_line[static_cast<size_t>(report_position)], width);
  report_position = static_cast<int16_t>(report_position + width);
}

// Prints the line without its final ", " and starts a continuation line.
void print_report_line() {
  const int16_t end = static_cast<int16_t>(report_position - 2);
  report_line[static_cast<size_t>(end)] = '\r';
  report_line[static_cast<size_t>(end + 1)] = '\n';
  report_line[static_cast<size_t>(end + 2)] = '$';
  DOS_STRING_OUT(reinterpret_cast<const char*>(report_line.data()));
  FILL(' ', report_line.data(), kReportLineChars);
  report_position = kTitleChars;
}

// True when no variable of the bank was used, read eight entries at a time: a run
// that uses few banks is the common one.
bool bank_unused(const Bank& bank) {
  uint16_t at = 0;
  for (; at + 8u <= bank.size; at = static_cast<uint16_t>(at + 8)) {
    uint64_t entries = 0;
    std::memcpy(&entries, bank.used + at, sizeof entries);
    if (entries != 0) return false;
  }
  for (; at < bank.size; ++at) {
    if (bank.used[at] != 0) return false;
  }
  return true;
}

void report_bank(const Bank& bank) {
  if (bank_unused(bank)) return;
  FILL(' ', report_line.data(), kReportLineChars);
  MOVE(reinterpret_cast<const uint8_t*>(bank.title), report_line.data(), kTitleChars);
  report_position = kTitleChars;
  for (uint16_t number = 0; number < bank.size; ++number) {
    if (bank.used[number] == 0) continue;
    put_variable(bank.letter, number);
    if (number + 1 < bank.size && bank.used[number + 1] != 0) {
      put_char('-');
      while (number + 1 < bank.size && bank.used[number + 1] != 0) ++number;
      put_variable(bank.letter, number);
    }
    put_char(',');
    put_char(' ');
    if (report_position >= kWrapPosition) print_report_line();
  }
  if (report_position > kTitleChars) print_report_line();
}

// The usage table of a variable kind (0 N, 1 S, 2 V).
std::span<uint8_t> usage_table(uint16_t kind) {
  if (kind == 0) return numeric_used;
  if (kind == 1) return string_used;
  return dynamic_used;
}

// The findings end the walk; they are kept out of the loop that runs over every token.
[[gnu::noinline]] void report_unrecognized(const ParsedLine& line, FindingSink& sink) {
  sink.found(finding_on(FindingKind::kUnrecognizedVariable, line));
}

[[gnu::noinline]] void report_invalid_number(uint16_t kind, uint16_t number, const ParsedLine& line,
                                             FindingSink& sink) {
  Finding invalid = finding_on(FindingKind::kInvalidVariableNumber, line);
  invalid.variable_kind = static_cast<uint8_t>(kind);
  invalid.variable_number = number;
  invalid.variable_limit = static_cast<uint16_t>(usage_table(kind).size());
  sink.found(invalid);
}

}  // namespace

// Walks the whole TVECT, nested statements, subscripts and substrings included.
// The first faulty variable ends the walk: the ones after it are not recorded. The
// walk stops, like token_length(), at a token of unknown kind or one that runs past
// the end (every kind takes at least 2 bytes). It reads the bytes directly, as it
// runs over every token of every line; a token never reaches past the end, so the
// walk keeps to the TVECT, whose length a 16-bit offset holds.
void CHECK_VARIABLES(const ParsedLine& line, FindingSink& sink) {
  const uint8_t* token = line.tvect.data();
  const uint8_t* const end = token + line.tvect.size();
  // The statement head, a one-value KEYWORD token, names no variable.
  if (end - token >= 4 && token[0] == checks_detail::kTokenKeyword && token[1] == 1) token += 4;
  while (end - token >= 2) {
    const size_t left = static_cast<size_t>(end - token);
    const uint8_t count = token[1];
    size_t length = 0;
    if (token[0] == checks_detail::kTokenKeyword) {
      if (count == 2 && left >= kVariableTokenSize && token[2] == 0 && token[3] == 0) {
        const uint16_t kind = static_cast<uint16_t>(token[4] | (token[5] << 8));
        if (kind > 2 || left < kVariableReferenceSize || token[6] != checks_detail::kTokenNumber ||
            token[9] != 0 || token[10] != 0) {
          report_unrecognized(line, sink);
          return;
        }
        const uint16_t number = static_cast<uint16_t>(token[7] | (token[8] << 8));
        const std::span<uint8_t> table = usage_table(kind);
        if (number >= table.size()) {
          report_invalid_number(kind, number, line, sink);
          return;
        }
        table[number] = kUsed;
        token += kVariableReferenceSize;
        continue;
      }
      length = 2 + 2u * count;
    } else if (token[0] == checks_detail::kTokenNumber) {
      length = 5;
    } else if (token[0] == checks_detail::kTokenText || token[0] == checks_detail::kTokenName) {
      length = 2u + count;
    } else {
      return;
    }
    if (length > left) return;
    token += length;
  }
}

// Numeric, string and dynamic, in that order; a bank with nothing used prints nothing.
void REPORT_VARIABLES() {
  const Bank banks[] = {
      {'N', "Numeric vars: ", numeric_used.data(), kNumericVars},
      {'S', "String vars:  ", string_used.data(), kStringVars},
      {'V', "Dynamic vars: ", dynamic_used.data(), kDynamicVars},
  };
  for (const Bank& bank : banks) report_bank(bank);
}

void reset_variables() {
  numeric_used.fill(0);
  string_used.fill(0);
  dynamic_used.fill(0);
}
