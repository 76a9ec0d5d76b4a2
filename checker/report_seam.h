// Where the checker meets taviq's report operations: the checks and the statement
// loop report through compiler/messages.cc, and the checker wants each report of a
// line as a kind, with taviq's own text for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace checker {

enum class ReportKind : uint8_t {
  kSyntaxError,
  kInvalidVariable,
  kUnreachable,
  kDuplicateLabel,
  kLabelInDomain,
  kOverlap,
  kUnderflow,
  kOverflow,
  kUnrecognizedTvect,
  kUnrecognizedLabel,
  kUnrecognizedVariable,
};

struct Report {
  ReportKind kind;
  std::string text;  // the message as taviq prints it, without its line break
};

// While one exists, taviq's reports are kept from standard output and gathered.
class ReportCapture {
 public:
  ReportCapture();
  ~ReportCapture();
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;

  // The reports made since the last call, in order.
  [[nodiscard]] std::vector<Report> take();
};

}  // namespace checker
