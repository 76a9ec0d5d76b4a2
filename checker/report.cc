// The gcc form, the JSON document and the SARIF log, all from the same findings.
#include "checker/report.h"

#include <cstdio>

namespace checker {

namespace {

constexpr const char* kBold = "\x1b[1m";
constexpr const char* kReset = "\x1b[0m";
constexpr const char* kGreen = "\x1b[1;32m";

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

void write_line_head(std::ostream& out, const std::string& file, Position at, Severity severity,
                     const GccStyle& style) {
  if (style.colour) out << kBold;
  out << file << ':' << at.line << ':' << at.column << ':';
  if (style.colour) out << kReset;
  out << ' ';
  if (style.colour) out << severity_colour(severity);
  out << severity_name(severity) << ':';
  if (style.colour) out << kReset;
  out << ' ';
}

// The line as in the file and a caret under the column; the caret line copies the
// tabs before the column so that it stands under the same character.
void write_source(std::ostream& out, const FileReport& file, Position at, const GccStyle& style) {
  const std::string_view text = line_text(file.source, file.result, at.line);
  char number[16];
  std::snprintf(number, sizeof number, "%5u", static_cast<unsigned>(at.line));
  out << number << " | " << text << '\n';
  out << "      | ";
  for (uint32_t i = 0; i + 1 < at.column && i < text.size(); ++i)
    out << (text[i] == '\t' ? '\t' : ' ');
  if (style.colour) out << kGreen;
  out << '^';
  if (style.colour) out << kReset;
  out << '\n';
}

nlohmann::json position_json(Position at) {
  return nlohmann::json{{"line", at.line}, {"column", at.column}};
}

const char* sarif_level(Severity severity) {
  return severity == Severity::kError     ? "error"
         : severity == Severity::kWarning ? "warning"
                                          : "note";
}

// A relative or absolute host path as a URI reference: unreserved bytes and "/" as
// they are, every other byte percent-encoded; an absolute path gets "file://".
std::string path_uri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = !path.empty() && path.front() == '/' ? "file://" : "";
  for (unsigned char ch : path) {
    const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                       (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' || ch == '_' ||
                       ch == '~' || ch == '/';
    if (plain) {
      uri += static_cast<char>(ch);
    } else {
      uri += '%';
      uri += kHex[ch >> 4];
      uri += kHex[ch & 15];
    }
  }
  return uri;
}

bool is_stdin(const FileReport& file) { return file.name == "<stdin>"; }

nlohmann::json sarif_location(const FileReport& file, size_t artifact, Position at) {
  nlohmann::json artifact_location{{"index", artifact}};
  if (!is_stdin(file)) artifact_location["uri"] = path_uri(file.name);
  return nlohmann::json{{"physicalLocation",
                         {{"artifactLocation", artifact_location},
                          {"region", {{"startLine", at.line}, {"startColumn", at.column}}}}}};
}

}  // namespace

void write_gcc(std::ostream& out, const FileReport& file, const GccStyle& style) {
  for (const Finding& finding : file.result.findings) {
    write_line_head(out, file.name, finding.at, finding.severity, style);
    out << finding.message << " [" << code_info(finding.code).id << "]\n";
    if (style.show_source) write_source(out, file, finding.at, style);
    for (const Related& related : finding.related) {
      write_line_head(out, file.name, related.at, Severity::kNote, style);
      out << related.message << '\n';
      if (style.show_source) write_source(out, file, related.at, style);
    }
  }
}

nlohmann::json json_report(std::span<const FileReport> files) {
  nlohmann::json document{{"tool", {{"name", kToolName}, {"version", kToolVersion}}}};
  nlohmann::json listed = nlohmann::json::array();
  size_t counts[3] = {0, 0, 0};
  for (const FileReport& file : files) {
    nlohmann::json entry{{"file", file.name}};
    if (!file.readable) {
      entry["error"] = file.error;
      listed.push_back(entry);
      continue;
    }
    nlohmann::json findings = nlohmann::json::array();
    for (const Finding& finding : file.result.findings) {
      ++counts[static_cast<size_t>(finding.severity)];
      nlohmann::json item{{"code", code_info(finding.code).id},
                          {"severity", severity_name(finding.severity)},
                          {"line", finding.at.line},
                          {"column", finding.at.column},
                          {"message", finding.message}};
      nlohmann::json related = nlohmann::json::array();
      for (const Related& place : finding.related) {
        nlohmann::json note = position_json(place.at);
        note["message"] = place.message;
        related.push_back(note);
      }
      item["related"] = related;
      findings.push_back(item);
    }
    entry["findings"] = findings;
    listed.push_back(entry);
  }
  document["files"] = listed;
  document["summary"] = {{"errors", counts[0]}, {"warnings", counts[1]}, {"notes", counts[2]}};
  return document;
}

nlohmann::json sarif_report(std::span<const FileReport> files) {
  nlohmann::json rules = nlohmann::json::array();
  for (const CodeInfo& info : kCodes) {
    rules.push_back({{"id", info.id},
                     {"name", info.name},
                     {"shortDescription", {{"text", info.summary}}},
                     {"defaultConfiguration", {{"level", sarif_level(info.severity)}}}});
  }
  nlohmann::json artifacts = nlohmann::json::array();
  nlohmann::json results = nlohmann::json::array();
  nlohmann::json notifications = nlohmann::json::array();
  for (size_t index = 0; index < files.size(); ++index) {
    const FileReport& file = files[index];
    nlohmann::json artifact = nlohmann::json::object();
    if (is_stdin(file)) {
      artifact["description"] = {{"text", "standard input"}};
    } else {
      artifact["location"] = {{"uri", path_uri(file.name)}};
    }
    artifacts.push_back(artifact);
    if (!file.readable) {
      notifications.push_back(
          {{"level", "error"}, {"message", {{"text", file.name + ": " + file.error}}}});
      continue;
    }
    for (const Finding& finding : file.result.findings) {
      nlohmann::json result{
          {"ruleId", code_info(finding.code).id},
          {"ruleIndex", static_cast<size_t>(finding.code)},
          {"level", sarif_level(finding.severity)},
          {"message", {{"text", finding.message}}},
          {"locations", nlohmann::json::array({sarif_location(file, index, finding.at)})}};
      if (!finding.related.empty()) {
        nlohmann::json related = nlohmann::json::array();
        for (size_t i = 0; i < finding.related.size(); ++i) {
          nlohmann::json place = sarif_location(file, index, finding.related[i].at);
          place["id"] = i + 1;
          place["message"] = {{"text", finding.related[i].message}};
          related.push_back(place);
        }
        result["relatedLocations"] = related;
      }
      results.push_back(result);
    }
  }
  nlohmann::json invocation{{"executionSuccessful", notifications.empty()}};
  if (!notifications.empty()) invocation["toolExecutionNotifications"] = notifications;
  nlohmann::json run{
      {"tool", {{"driver", {{"name", kToolName}, {"version", kToolVersion}, {"rules", rules}}}}},
      {"artifacts", artifacts},
      {"invocations", nlohmann::json::array({invocation})},
      {"results", results}};
  return nlohmann::json{{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                        {"version", "2.1.0"},
                        {"runs", nlohmann::json::array({run})}};
}

std::string json_text(const nlohmann::json& document) {
  return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace checker
