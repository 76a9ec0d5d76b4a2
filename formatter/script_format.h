// A whole script in the canonical layout: its lines split as taviq reads them, each
// laid out by format_line at the depth of the blocks open before it, CR LF line ends,
// runs of blank lines made one. The caller reads and writes the files.
#pragma once

#include <cstdint>
#include <span>

#include "formatter/line_format.h"

namespace formatter {

// Receives the formatted text piece by piece, and a note for each line left as it was.
struct FormatSink {
  virtual ~FormatSink() = default;
  virtual void put(std::span<const uint8_t> bytes) = 0;
  // Line `line` (from 1) was left as written, for `outcome`'s reason.
  virtual void kept(uint32_t line, LineOutcome outcome) = 0;
};

struct ScriptReport {
  uint32_t lines = 0;         // physical lines read
  uint32_t kept = 0;          // lines left as written
  bool lf_converted = false;  // the text had line ends of a lone LF
};

// Formats `text`. A text with any LF that does not follow a CR is read with LF, CR LF
// and a lone CR all ending a line (else taviq would read it as one long text); any
// other is read as taviq reads it, CR ending a line and the LF after it dropped. From a
// Ctrl-Z on, the rest of the text is copied as it stands: taviq never reads it.
void format_script(std::span<const uint8_t> text, const FormatOptions& options, FormatSink& sink,
                   ScriptReport* report);

}  // namespace formatter
