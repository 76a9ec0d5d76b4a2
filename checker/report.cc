// What the forms share: the names as each form writes them, the lines shown under
// findings, a run held in memory given to a writer, and the whole documents.
#include "checker/report.h"

#include <unistd.h>

#include <cerrno>

#include "checker/explanation_link.h"
#include "checker/report_parts.h"
#include "checker/source_reader.h"
#include "checker/uri.h"

namespace checker {

namespace {

// Turns check results into JSON and SARIF documents, and replays a run held in memory through a
// ReportWriter. The SARIF pieces nest: a position becomes a region, a region a location, and
// locations go into results, which point at artifacts and rules by index. In both documents and in
// the replay, a file with an error gives that error in place of findings. MemoryLines and
// FileLines fetch the text of a source line from a byte offset, with the same line ends and length
// limit.
constexpr uint8_t kLf = 10;
constexpr uint8_t kCr = 13;
constexpr uint8_t kCtrlZ = 26;

bool ends_line(uint8_t ch) { return ch == kCr || ch == kLf || ch == kCtrlZ; }

nlohmann::json position_json(Position at) {
  return nlohmann::json{{"line", at.line}, {"column", at.column}, {"endColumn", at.end_column}};
}

// Whatever is neither an error nor a warning is reported as a note.
const char* sarif_level(Severity severity) {
  return severity == Severity::kError     ? "error"
         : severity == Severity::kWarning ? "warning"
                                          : "note";
}

bool is_stdin(const std::string& name) { return name == kStdinName; }

nlohmann::json artifact_location(const std::string& name, size_t artifact) {
  nlohmann::json location{{"index", artifact}};
  // Standard input has no path to make a URI from, so the index alone ties the location to its
  // artifact.
  if (!is_stdin(name)) location["uri"] = path_uri(name);
  return location;
}

nlohmann::json sarif_region(Position at) {
  return nlohmann::json{
      {"startLine", at.line}, {"startColumn", at.column}, {"endColumn", at.end_column}};
}

nlohmann::json sarif_location(const std::string& name, size_t artifact, Position at) {
  return nlohmann::json{
      {"physicalLocation",
       {{"artifactLocation", artifact_location(name, artifact)}, {"region", sarif_region(at)}}}};
}

// Each fix becomes one change to one artifact with a single replacement: the region at fix.at is
// deleted and fix.text put in its place.
nlohmann::json sarif_fixes(const std::string& name, size_t artifact, const Finding& finding) {
  nlohmann::json fixes = nlohmann::json::array();
  for (const Fix& fix : finding.fixes) {
    fixes.push_back(
        {{"description", {{"text", fix.description}}},
         {"artifactChanges",
          nlohmann::json::array({{{"artifactLocation", artifact_location(name, artifact)},
                                  {"replacements", nlohmann::json::array({
                                                       {{"deletedRegion", sarif_region(fix.at)},
                                                        {"insertedContent", {{"text", fix.text}}}},
                                                   })}}})}});
  }
  return fixes;
}

// A rule's help: the explanation's parts in one text, and where the page is.
std::string rule_help(const CodeInfo& info) {
  return std::string(info.summary) + "\n\nWhy it matters: " + info.why + "\n\nFix: " + info.fix +
         "\n\nSilence it with a comment line \"* taviq-check: disable=" + info.id +
         "\" before the line, or run taviq-check --explain " + info.id + ".";
}

}  // namespace

std::string_view MemoryLines::line_at(uint64_t offset) {
  // Tested on the 64-bit offset before it is narrowed to size_t; an offset at or past the end
  // gives an empty line.
  if (offset >= bytes_.size()) return {};
  size_t end = static_cast<size_t>(offset);
  while (end < bytes_.size() && end - offset < kMaxLineBytes && !ends_line(bytes_[end])) ++end;
  // The view points into bytes_ without a copy, so it lasts only as long as those bytes. For "AB",
  // CR, LF, "C", offset 0 gives "AB", offset 2 gives an empty line and offset 4 gives "C".
  return std::string_view(reinterpret_cast<const char*>(bytes_.data()) + offset, end - offset);
}

// Reads blocks until a line end, the end of the file or the length limit. The view returned points
// into line_, so the next call invalidates it. pread leaves the descriptor's own file position
// where it was.
std::string_view FileLines::line_at(uint64_t offset) {
  line_.clear();
  char block[4096];
  while (line_.size() < kMaxLineBytes) {
    const ssize_t got =
        ::pread(descriptor_, block, sizeof block, static_cast<off_t>(offset + line_.size()));
    // A read interrupted by a signal is tried again at the same offset, as line_ has not grown.
    if (got < 0 && errno == EINTR) continue;
    // End of file and other read errors both end the line with what was gathered so far.
    if (got <= 0) break;
    size_t used = 0;
    while (used < static_cast<size_t>(got) && !ends_line(static_cast<uint8_t>(block[used]))) ++used;
    // The last block may reach past the length limit, so only the part that still fits is added.
    line_.append(block, std::min(used, kMaxLineBytes - line_.size()));
    // Stopping short of the block's end means a line end was found. Otherwise the line goes on,
    // and the next read starts just after the bytes already taken.
    if (used < static_cast<size_t>(got)) break;
  }
  return line_;
}

// Escapes control bytes and backslashes so that a name cannot break the output line. Doubling the
// backslash keeps a real one apart from an escape. Bytes from 0x80 up pass unchanged.
std::string gcc_file_name(std::string_view name) {
  std::string shown;
  for (const char byte : name) {
    const auto ch = static_cast<uint8_t>(byte);
    static constexpr char kNamed[] = "abtnvfr";  // \a (7) to \r (13)
    if (ch == '\\') {
      shown += "\\\\";
    } else if (ch >= 7 && ch <= 13) {
      shown += '\\';
      // Byte 9, a tab, picks kNamed[2], which gives \t.
      shown += kNamed[ch - 7];
    } else if (ch < 0x20 || ch == 0x7F) {
      shown += '\\';
      // Three octal digits are written each time, so a digit that follows in the name is not taken
      // for part of the escape. Byte 0x1B becomes \033 and 0x7F becomes \177.
      shown += static_cast<char>('0' + (ch >> 6));
      shown += static_cast<char>('0' + ((ch >> 3) & 7));
      shown += static_cast<char>('0' + (ch & 7));
    } else {
      shown += byte;
    }
  }
  return shown;
}

std::string path_uri(std::string_view path) {
  // Only an absolute path gets the scheme; a relative one stays a relative reference.
  return (!path.empty() && path.front() == '/' ? "file://" : "") + percent_encoded(path);
}

// Decodes each sequence and rejects stray or missing continuation bytes, overlong forms,
// surrogates and points above 0x10FFFF. Empty text passes.
bool is_utf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    size_t length = 0;
    uint32_t point = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      point = lead & 0x07u;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid; this test also keeps the loop below
    // inside the text.
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: for C3 A9, 3 shifted by six plus 0x29 gives 0xE9.
      point = (point << 6) | (next & 0x3Fu);
    }
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    // E0 80 80 decodes to 0 and is overlong, ED A0 80 gives the surrogate 0xD800, and F4 90 80 80
    // gives 0x110000, above the last code point.
    if (overlong || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Calls the writer in a fixed order: begin_file, take for each finding, end_file, and one end_run
// after the last file, even when there are no files.
void write_report(ReportWriter& writer, std::span<const FileReport> files) {
  for (const FileReport& file : files) {
    // Lives for one pass of the loop, so the writer must not use the pointer to it after end_file.
    MemoryLines lines(file.source);
    // A file that was read can still fail its check, so the error comes from the result then, and
    // from the file itself when it was unreadable.
    const std::string& error = file.readable ? file.result.error : file.error;
    writer.begin_file(file.name, error, &lines);
    if (error.empty()) {
      for (const Finding& finding : file.result.findings) writer.take(finding);
    }
    writer.end_file();
  }
  writer.end_run();
}

void write_gcc(TextOut& out, const FileReport& file, const GccStyle& style) {
  const std::unique_ptr<ReportWriter> writer = gcc_writer(out, style);
  // Passes the file as a span of one, so the writer sees a complete run, end_run included.
  write_report(*writer, {&file, 1});
}

nlohmann::json finding_json(const Finding& finding) {
  nlohmann::json item{{"code", code_info(finding.code).id},
                      {"severity", severity_name(finding.severity)},
                      {"line", finding.at.line},
                      {"column", finding.at.column},
                      {"endColumn", finding.at.end_column},
                      {"message", finding.message}};
  nlohmann::json related = nlohmann::json::array();
  for (const Related& place : finding.related) {
    nlohmann::json note = position_json(place.at);
    note["message"] = place.message;
    related.push_back(note);
  }
  // Set even when empty, as fixes is below, so a reader finds both arrays in each finding.
  item["related"] = related;
  nlohmann::json fixes = nlohmann::json::array();
  for (const Fix& fix : finding.fixes) {
    nlohmann::json replacement = position_json(fix.at);
    replacement["text"] = fix.text;
    fixes.push_back(
        {{"description", fix.description}, {"replacements", nlohmann::json::array({replacement})}});
  }
  item["fixes"] = fixes;
  return item;
}

// Lists the rules in the order of kCodes. Results refer to them by position, so this order must
// match the numeric values of the codes.
nlohmann::json sarif_rules() {
  nlohmann::json rules = nlohmann::json::array();
  for (const CodeInfo& info : kCodes) {
    rules.push_back({{"id", info.id},
                     {"name", info.name},
                     {"shortDescription", {{"text", info.summary}}},
                     {"fullDescription", {{"text", std::string(info.summary) + " " + info.why}}},
                     {"help", {{"text", rule_help(info)}}},
                     {"helpUri", explanation_uri(info)},
                     {"defaultConfiguration", {{"level", sarif_level(info.severity)}}}});
  }
  return rules;
}

nlohmann::json sarif_artifact(const std::string& name) {
  nlohmann::json artifact = nlohmann::json::object();
  if (is_stdin(name)) {
    artifact["description"] = {{"text", "standard input"}};
  } else {
    artifact["location"] = {{"uri", path_uri(name)}};
  }
  return artifact;
}

nlohmann::json sarif_result(const std::string& name, size_t artifact, const Finding& finding) {
  // ruleIndex is the code's numeric value, used as a position in the array from sarif_rules().
  nlohmann::json result{
      {"ruleId", code_info(finding.code).id},
      {"ruleIndex", static_cast<size_t>(finding.code)},
      {"level", sarif_level(finding.severity)},
      {"message", {{"text", finding.message}}},
      {"locations", nlohmann::json::array({sarif_location(name, artifact, finding.at)})}};
  if (!finding.fixes.empty()) result["fixes"] = sarif_fixes(name, artifact, finding);
  if (!finding.related.empty()) {
    nlohmann::json related = nlohmann::json::array();
    for (size_t i = 0; i < finding.related.size(); ++i) {
      nlohmann::json place = sarif_location(name, artifact, finding.related[i].at);
      // Ids count from 1 within the result, so the first related place gets 1.
      place["id"] = i + 1;
      place["message"] = {{"text", finding.related[i].message}};
      related.push_back(place);
    }
    result["relatedLocations"] = related;
  }
  return result;
}

// The notification carries no location, so the file's name goes into the message text.
nlohmann::json sarif_notification(const std::string& name, const std::string& error) {
  return {{"level", "error"}, {"message", {{"text", name + ": " + error}}}};
}

nlohmann::json json_report(std::span<const FileReport> files) {
  nlohmann::json document{{"tool", {{"name", kToolName}, {"version", kToolVersion}}}};
  nlohmann::json listed = nlohmann::json::array();
  // Indexed by the numeric severity. The summary reads slot 0 as errors, 1 as warnings and 2 as
  // notes, so a reordered or added severity needs a change here too.
  size_t counts[3] = {0, 0, 0};
  for (const FileReport& file : files) {
    nlohmann::json entry{{"file", file.name}};
    // json_text() replaces invalid UTF-8, which would lose such a name, so the percent-encoded
    // path is given beside it.
    if (!is_utf8(file.name)) entry["uri"] = path_uri(file.name);
    const std::string& error = file.readable ? file.result.error : file.error;
    if (!error.empty()) {
      entry["error"] = error;
      listed.push_back(entry);
      // A file with an error has no findings key and adds nothing to the counts.
      continue;
    }
    nlohmann::json findings = nlohmann::json::array();
    for (const Finding& finding : file.result.findings) {
      ++counts[static_cast<size_t>(finding.severity)];
      findings.push_back(finding_json(finding));
    }
    entry["findings"] = findings;
    listed.push_back(entry);
  }
  document["files"] = listed;
  document["summary"] = {{"errors", counts[0]}, {"warnings", counts[1]}, {"notes", counts[2]}};
  document["version"] = kJsonFormatVersion;
  return document;
}

nlohmann::json sarif_report(std::span<const FileReport> files) {
  nlohmann::json artifacts = nlohmann::json::array();
  nlohmann::json results = nlohmann::json::array();
  nlohmann::json notifications = nlohmann::json::array();
  for (size_t index = 0; index < files.size(); ++index) {
    const FileReport& file = files[index];
    // Added before the error test, so failed files have an artifact too and each index in files is
    // also the artifact's index.
    artifacts.push_back(sarif_artifact(file.name));
    const std::string& error = file.readable ? file.result.error : file.error;
    if (!error.empty()) {
      notifications.push_back(sarif_notification(file.name, error));
      continue;
    }
    for (const Finding& finding : file.result.findings) {
      results.push_back(sarif_result(file.name, index, finding));
    }
  }
  // One file with an error is enough to mark the whole invocation as unsuccessful.
  nlohmann::json invocation{{"executionSuccessful", notifications.empty()}};
  if (!notifications.empty()) invocation["toolExecutionNotifications"] = notifications;
  nlohmann::json run{
      {"tool",
       {{"driver", {{"name", kToolName}, {"version", kToolVersion}, {"rules", sarif_rules()}}}}},
      {"artifacts", artifacts},
      {"invocations", nlohmann::json::array({invocation})},
      {"results", results}};
  return nlohmann::json{{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                        {"version", "2.1.0"},
                        {"runs", nlohmann::json::array({run})}};
}

std::string json_text(const nlohmann::json& document) {
  // Indents by two spaces and leaves non-ASCII text unescaped. The replace handler puts U+FFFD for
  // invalid UTF-8, where the default handler would throw.
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace checker
