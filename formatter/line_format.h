// One line of a script in the canonical layout, kept only where the token vector and
// the full-strip text of the new line are those of the line as written. The whole
// text (line ends, blank lines, depth from line to line) is script_format.h's.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace formatter {

// A DOS host reads at most this many characters as one line.
inline constexpr uint16_t kMaxLineChars = 256;
// Blanks per depth: 0 to this (an .editorconfig may ask for any number).
inline constexpr uint8_t kMaxIndent = 16;

enum class KeywordStyle : uint8_t { kFull, kShort, kKeep };

struct FormatOptions {
  uint8_t indent = 4;  // blanks per open block
  KeywordStyle keywords = KeywordStyle::kFull;
};

// What became of a line.
enum class LineOutcome : uint8_t {
  kFormatted,      // in the canonical layout (a long line perhaps with a smaller indent)
  kSyntaxError,    // does not parse: left exactly as written
  kTooLong,        // read as more than one line (over 256 characters) or holds a NUL
  kKeptAsWritten,  // no layout could be shown to keep its meaning: left as written
};

struct FormattedLine {
  std::array<uint8_t, kMaxLineChars> text;  // valid for kFormatted
  uint16_t length;
  LineOutcome outcome;
  bool blank;  // formatted to an empty line
};

// Lays out one physical line (`raw`, without its line end; tabs are expanded to stops
// of 8 as taviq reads them) for the open-block depth *depth, which it then moves past
// the line's block statement. Not re-entrant: it parses and strips in the compiler's
// line buffer.
void format_line(std::span<const uint8_t> raw, const FormatOptions& options, uint16_t* depth,
                 FormattedLine* out);

// format_line writing the new line straight to `to`, which has room for kMaxLineChars:
// *length is its length where the outcome is kFormatted, and nothing is promised of
// `to` otherwise. A whole script is laid out so into its output blocks. `plain` says
// that `raw` holds no byte below 27 (no tab, no NUL), as the search for the line's end
// found, and spares a second look for them.
LineOutcome format_line_to(std::span<const uint8_t> raw, const FormatOptions& options,
                           uint16_t* depth, uint8_t* to, uint16_t* length, bool plain = false);

// What the quick test of a laid-out line finds against the layout written out, for
// tests: format_line takes a line as it stands without writing its first layout
// (keywords in the style, the fixed blanks) only where that layout would write the
// code exactly as it stands.
struct LaidOutCheck {
  bool parsed;                   // the line parses, and is not a comment
  bool taken_at_once;            // the quick test finds it laid out
  bool first_layout_as_written;  // its first layout, written out, is the code as it stands
};
LaidOutCheck check_laid_out(std::span<const uint8_t> raw, const FormatOptions& options);

}  // namespace formatter
