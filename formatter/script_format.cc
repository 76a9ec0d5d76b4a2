// The whole text: line ends, blank lines and the depth carried from line to line.
#include "formatter/script_format.h"

#include <algorithm>

namespace formatter {
namespace {

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kLineEnd[] = {kCr, kLf};

// Up to a Ctrl-Z, which ends what taviq reads.
bool has_lone_lf(std::span<const uint8_t> text) {
  for (size_t i = 0; i < text.size() && text[i] != kCtrlZ; ++i) {
    if (text[i] == kLf && (i == 0 || text[i - 1] != kCr)) return true;
  }
  return false;
}

}  // namespace

void format_script(std::span<const uint8_t> text, const FormatOptions& options, FormatSink& sink,
                   ScriptReport* report) {
  *report = ScriptReport{};
  report->lf_converted = has_lone_lf(text);
  static FormattedLine line;
  uint16_t depth = 0;
  bool after_blank = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && text[end] != kCr && text[end] != kLf && text[end] != kCtrlZ) ++end;
    if (end < text.size() && text[end] == kCtrlZ) {
      sink.put(text.subspan(at));
      return;
    }
    const std::span<const uint8_t> raw = text.subspan(at, end - at);
    size_t next = end;
    if (next < text.size()) {
      next += text[next] == kCr && next + 1 < text.size() && text[next + 1] == kLf ? 2 : 1;
    }
    at = next;
    ++report->lines;
    format_line(raw, options, &depth, &line);
    if (line.outcome != LineOutcome::kFormatted) {
      ++report->kept;
      sink.kept(report->lines, line.outcome);
      sink.put(raw);
      sink.put(kLineEnd);
      after_blank = false;
      continue;
    }
    if (line.blank && after_blank) continue;
    after_blank = line.blank;
    sink.put(std::span<const uint8_t>(line.text.data(), line.length));
    sink.put(kLineEnd);
  }
}

}  // namespace formatter
