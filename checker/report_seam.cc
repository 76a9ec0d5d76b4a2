// The reports of a line read back from taviq's console text: a host in place for
// the check keeps standard output, and each "Line xxxxx: " message is taken with its
// echo, caret line and detail line.
#include "checker/report_seam.h"

#include <memory>
#include <string_view>

#include "library/host_posix.h"

namespace checker {

namespace {

class CapturingHost : public PosixHost {
 public:
  void write_stdout(const uint8_t* bytes, uint16_t count) override {
    out.append(reinterpret_cast<const char*>(bytes), count);
  }
  std::string out;
};

struct KindText {
  ReportKind kind;
  std::string_view text;
};

constexpr KindText kKinds[] = {
    {ReportKind::kSyntaxError, "Syntax error"},
    {ReportKind::kInvalidVariable, "Invalid variable number"},
    {ReportKind::kUnreachable, "WARNING: Cannot reach this statement without a label"},
    {ReportKind::kDuplicateLabel, "WARNING: Duplicate label"},
    {ReportKind::kLabelInDomain, "WARNING: Label in "},
    {ReportKind::kOverlap, "WARNING: Overlapped domain"},
    {ReportKind::kUnderflow, "WARNING: DO/FOR/IF/SWITCH/WHILE stack underflow"},
    {ReportKind::kOverflow, "WARNING: DO/FOR/IF/SWITCH/WHILE stack overflow"},
    {ReportKind::kUnrecognizedTvect, "Unrecognized TVECT returned"},
    {ReportKind::kUnrecognizedLabel, "Unrecognized TVECT for a label"},
    {ReportKind::kUnrecognizedVariable, "Unrecognized TVECT variable"},
};

constexpr std::string_view kPrefix = "Line xxxxx: ";

CapturingHost* capture_host = nullptr;
std::unique_ptr<ScopedHost> capture_use;

// The next console line (without CR LF) from position on.
std::string_view next_line(std::string_view out, size_t* position) {
  const size_t end = out.find("\r\n", *position);
  const size_t stop = end == std::string_view::npos ? out.size() : end;
  std::string_view line = out.substr(*position, stop - *position);
  *position = end == std::string_view::npos ? out.size() : end + 2;
  return line;
}

bool is_caret_line(std::string_view line) {
  return !line.empty() && line.back() == '^' &&
         line.find_first_not_of(' ') == line.size() - 1;
}

}  // namespace

ReportCapture::ReportCapture() {
  capture_host = new CapturingHost;
  capture_use = std::make_unique<ScopedHost>(*capture_host);
}

ReportCapture::~ReportCapture() {
  capture_use.reset();
  delete capture_host;
  capture_host = nullptr;
}

// Each report is the prefixed message, the echo of the line (which holds neither CR
// nor LF), the caret line when there is a column, then the reason line of a syntax
// error or the detail line of an overlap.
std::vector<Report> ReportCapture::take() {
  std::vector<Report> reports;
  const std::string_view out = capture_host->out;
  size_t position = 0;
  while (position < out.size()) {
    std::string_view line = next_line(out, &position);
    if (line.size() < kPrefix.size() || line.substr(0, 5) != "Line ") continue;
    line.remove_prefix(kPrefix.size());
    for (const KindText& kind : kKinds) {
      if (line.substr(0, kind.text.size()) == kind.text) {
        reports.push_back(Report{kind.kind, std::string(line)});
        break;
      }
    }
    (void)next_line(out, &position);  // the echo
    size_t after = position;
    if (is_caret_line(next_line(out, &after))) position = after;
    after = position;
    const std::string_view detail = next_line(out, &after);
    if (!reports.empty() && (reports.back().kind == ReportKind::kSyntaxError ||
                             detail.substr(0, 8) == ".......")) {
      if (detail.substr(0, 5) != "Line ") position = after;
    }
  }
  capture_host->out.clear();
  return reports;
}

}  // namespace checker
