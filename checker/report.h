// The output formats of taviq-check: the gcc form for people, editors and CI
// problem matchers, and one JSON or SARIF 2.1.0 document for the whole run. Each
// form is a writer that takes the run file by file and finding by finding and
// writes as it goes (json_stream.h keeps the JSON text as nlohmann-json prints a
// whole document); the whole-document builders below give the same bytes in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checker/checker.h"
#include "library/version.h"

namespace checker {

inline constexpr const char* kToolName = "taviq-check";
inline constexpr const char* kToolVersion = kProjectVersion;
inline constexpr const char* kStdinName = "<stdin>";
// The version of the JSON form ("version"), raised when a key changes its meaning;
// checker/taviq-check-report.schema.json describes it.
inline constexpr int kJsonFormatVersion = 1;

// Where a writer's text goes.
class TextOut {
 public:
  virtual ~TextOut() = default;
  virtual void write(std::string_view text) = 0;
};

class FileOut : public TextOut {
 public:
  explicit FileOut(std::FILE* file) : file_(file) {}
  void write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), file_); }

 private:
  std::FILE* file_;
};

class StringOut : public TextOut {
 public:
  void write(std::string_view text) override { text_.append(text); }
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The text of a line of the file being reported, from the offset of its first byte
// to its line end (at most kMaxLineBytes), for showing it under a finding.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual std::string_view line_at(uint64_t offset) = 0;
};

class MemoryLines : public LineSource {
 public:
  explicit MemoryLines(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::string_view line_at(uint64_t offset) override;

 private:
  std::span<const uint8_t> bytes_;
};

// Lines read again from an open file by their offsets (pread: the descriptor's own
// position is left alone).
class FileLines : public LineSource {
 public:
  explicit FileLines(int descriptor) : descriptor_(descriptor) {}
  std::string_view line_at(uint64_t offset) override;

 private:
  int descriptor_;
  std::string line_;
};

// One form. A run calls begin_file, take for each finding in order, end_file for
// each file, then end_run once.
class ReportWriter : public FindingConsumer {
 public:
  // error: why the file could not be read, "" when it was; lines: its text for
  // showing, or none.
  virtual void begin_file(const std::string& name, const std::string& error, LineSource* lines) = 0;
  virtual void end_file() = 0;
  virtual void end_run() = 0;
  // Why the form could not be written whole (its temporary store failed), or "".
  [[nodiscard]] virtual std::string error() const { return ""; }
};

struct GccStyle {
  bool show_source = false;  // the line, a caret and ~ under the token below each finding
  bool colour = false;
};

// "FILE:LINE:COLUMN: SEVERITY: MESSAGE [CODE]" for each finding, each related place as
// a note line after it; nothing for a file that could not be read.
std::unique_ptr<ReportWriter> gcc_writer(TextOut& out, const GccStyle& style);

// {"files": [{"file", "findings": [...]} or {"error", "file"}], "summary", "tool",
// "version"}.
std::unique_ptr<ReportWriter> json_writer(TextOut& out);

// A SARIF 2.1.0 log with one run: every code as a rule, every file of the run (all
// named up front) as an artifact, every finding as a result.
std::unique_ptr<ReportWriter> sarif_writer(TextOut& out, std::span<const std::string> names);

// A file name for the gcc form: control bytes and the backslash written as C escapes
// (\n, \t, \033 ...), so that a name never splits a finding's line.
std::string gcc_file_name(std::string_view name);

// A host path as a URI reference: unreserved bytes and "/" as they are, every other
// byte percent-encoded; an absolute path gets "file://".
std::string path_uri(std::string_view path);

// Whether the bytes are valid UTF-8 (a JSON name that is not also gets its URI).
bool is_utf8(std::string_view text);

// One file of a run held whole in memory (the tests, the docs, the fuzz targets).
struct FileReport {
  std::string name;
  bool readable = true;
  std::string error;  // the reason it could not be read
  std::vector<uint8_t> source;
  CheckResult result;
};

// The files through a writer, as a run gives them.
void write_report(ReportWriter& writer, std::span<const FileReport> files);

// The gcc form of one file.
void write_gcc(TextOut& out, const FileReport& file, const GccStyle& style);

// The whole documents in memory.
nlohmann::json json_report(std::span<const FileReport> files);
nlohmann::json sarif_report(std::span<const FileReport> files);

// The document as text, bytes that are not UTF-8 replaced, and a line break.
std::string json_text(const nlohmann::json& document);

}  // namespace checker
