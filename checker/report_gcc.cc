// The gcc form, written finding by finding.
#include <cstdio>

#include "checker/report.h"

namespace checker {

namespace {

constexpr const char* kBold = "\x1b[1m";
constexpr const char* kReset = "\x1b[0m";
constexpr const char* kGreen = "\x1b[1;32m";
constexpr uint8_t kTab = 9;
constexpr uint8_t kDel = 127;

const char* severity_colour(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "\x1b[1;31m";
    case Severity::kWarning:
      return "\x1b[1;35m";
    case Severity::kNote:
      return "\x1b[1;36m";
  }
  return "";
}

bool is_control(uint8_t ch) { return (ch < 0x20 && ch != kTab) || ch == kDel; }

class GccWriter : public ReportWriter {
 public:
  GccWriter(TextOut& out, const GccStyle& style) : out_(out), style_(style) {}

  void begin_file(const std::string& name, const std::string&, LineSource* lines) override {
    name_ = gcc_file_name(name);
    lines_ = lines;
  }
  void take(const Finding& finding) override {
    text_.clear();
    line_head(finding.at, finding.severity);
    text_ += finding.message;
    text_ += " [";
    text_ += code_info(finding.code).id;
    text_ += "]\n";
    if (style_.show_source) source(finding.at);
    for (const Related& related : finding.related) {
      line_head(related.at, Severity::kNote);
      text_ += related.message;
      text_ += '\n';
      if (style_.show_source) source(related.at);
    }
    out_.write(text_);
  }
  void end_file() override { lines_ = nullptr; }
  void end_run() override {}

 private:
  void line_head(Position at, Severity severity) {
    if (style_.colour) text_ += kBold;
    text_ += name_;
    text_ += ':' + std::to_string(at.line) + ':' + std::to_string(at.column) + ':';
    if (style_.colour) text_ += kReset;
    text_ += ' ';
    if (style_.colour) text_ += severity_colour(severity);
    text_ += severity_name(severity);
    text_ += ':';
    if (style_.colour) text_ += kReset;
    text_ += ' ';
  }

  // The line as in the file, each control byte shown as '^' and a letter (ESC as
  // "^[", DEL as "^?") so that the script's bytes never drive the terminal, and a
  // caret under the column; the caret line copies the tabs before the column, and
  // takes two blanks for a shown control byte, so that it stands under the same
  // character; ~ under the rest of the token.
  void source(Position at) {
    const std::string_view text =
        lines_ == nullptr ? std::string_view() : lines_->line_at(at.line_offset);
    char number[16];
    std::snprintf(number, sizeof number, "%5u", static_cast<unsigned>(at.line));
    text_ += number;
    text_ += " | ";
    for (const char byte : text) {
      const auto ch = static_cast<uint8_t>(byte);
      if (is_control(ch)) {
        text_ += '^';
        text_ += static_cast<char>(ch ^ 0x40);
      } else {
        text_ += byte;
      }
    }
    text_ += "\n      | ";
    for (uint32_t i = 0; i + 1 < at.column && i < text.size(); ++i) {
      const auto ch = static_cast<uint8_t>(text[i]);
      text_ += ch == kTab ? "\t" : is_control(ch) ? "  " : " ";
    }
    if (style_.colour) text_ += kGreen;
    text_ += '^';
    // (column c is text[c - 1]: the token's bytes after the caret's.)
    for (uint32_t i = at.column; i + 1 < at.end_column && i < text.size(); ++i) {
      text_ += is_control(static_cast<uint8_t>(text[i])) ? "~~" : "~";
    }
    if (style_.colour) text_ += kReset;
    text_ += '\n';
  }

  TextOut& out_;
  GccStyle style_;
  std::string name_;
  LineSource* lines_ = nullptr;
  std::string text_;
};

}  // namespace

std::unique_ptr<ReportWriter> gcc_writer(TextOut& out, const GccStyle& style) {
  return std::make_unique<GccWriter>(out, style);
}

}  // namespace checker
