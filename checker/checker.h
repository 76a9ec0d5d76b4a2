// The findings core of taviq-check: one script, given as its bytes or read from an
// input in pieces, checked by taviq's own grammar table, engine and checks, with
// every finding as data. The output formats (report.h) and the program
// (programs/taviq-check/main.cc) sit on top.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checker/codes.h"
#include "checker/parse_cache.h"

namespace checker {

// A place in the file as an editor counts it: lines end at CR, CR LF or LF, both
// numbers start at 1 and the column counts bytes of the line as written (a tab is
// one column).
struct Position {
  uint32_t line = 0;
  uint32_t column = 0;
  uint64_t line_offset = 0;  // where the line starts in the file, for showing it
  // The column after the last byte of the token at `column` (a word, a number, a
  // quoted string, else one byte); equal to column for a place at the end of a line.
  uint32_t end_column = 0;
};

// Another place that explains a finding, e.g. the first definition of a label.
struct Related {
  Position at;
  std::string message;
};

// An edit that would resolve a finding: the bytes of a line from at.column to before
// at.end_column replaced by text.
struct Fix {
  std::string description;
  Position at;
  std::string text;
};

struct Finding {
  Code code = Code::TQ101;
  Severity severity = Severity::kError;
  Position at;
  std::string message;
  std::vector<Related> related;
  std::vector<Fix> fixes;
  // What taviq itself prints for the same finding ("Syntax error", "WARNING: Duplicate
  // label", ...) and the line number it prints with it (0 for the end-of-run
  // listings, which print none); empty for findings taviq does not make.
  std::string classic;
  uint32_t classic_line = 0;
};

struct CheckResult {
  std::vector<Finding> findings;  // by position; suppressed findings left out
  // Byte offset of each line's start (line 1 first), for showing a line.
  std::vector<uint32_t> line_starts;
  // Why the script was not checked (a line too long); then there are no findings.
  std::string error;
};

// Takes the findings of one check in their order.
class FindingConsumer {
 public:
  virtual ~FindingConsumer() = default;
  virtual void take(const Finding& finding) = 0;
};

class ByteInput;

struct CheckOptions {
  // The file's name as the user gave it, used in the conversion command of TQ501.
  std::string_view display_name = "FILE";
  // Parse results to reuse across checks of one document's versions; none by default.
  ParseCache* parse_cache = nullptr;
  // Whether "taviq-check: disable=..." comments silence findings (off for comparing
  // with taviq, which knows no such comments).
  bool suppress = true;
};

// Checks the script as a fresh taviq run would, line by line. Uses the compiler's
// single static state, so one check runs at a time; writes nothing anywhere.
CheckResult check_script(std::span<const uint8_t> source, const CheckOptions& options = {});

// The same check on a script read in pieces, in memory that does not grow with the
// script: the findings go to out, in order, once the whole script is read (those
// that must wait for the end of the file wait in a temporary file). Gives why the
// script could not be read whole (out then gets nothing), or "" when it was.
std::string check_input(ByteInput& input, const CheckOptions& options, FindingConsumer& out);

// The bytes of one line (1-based) without its line end; empty beyond the last.
std::string_view line_text(std::span<const uint8_t> source, const CheckResult& result,
                           uint32_t line);

}  // namespace checker
