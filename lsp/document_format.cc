// The formatter run on a document of the server.
#include "lsp/document_format.h"

#include <span>

#include "formatter/editorconfig_indent.h"
#include "formatter/script_format.h"
#include "lsp/protocol.h"

namespace lsp {

using nlohmann::json;

namespace {

// Runs the formatter over a document's bytes and turns its output into edits a client can apply. A
// whole-document request gives one edit that replaces the entire text, or an empty array when the
// output equals the input; a range request gives one edit for each line that changes. Offsets
// become protocol positions through the document's line index, so the document must be analysed
// first. The indent comes from a lookup on the path decoded from the uri, with a default where
// that finds none.
constexpr uint8_t kDefaultIndent = 4;

struct Collect : formatter::FormatSink {
  void put(std::span<const uint8_t> bytes) override { text.append(bytes.begin(), bytes.end()); }
  void kept(uint32_t, formatter::LineOutcome) override {}
  std::string text;
};

// Gives -1 for a character that is no hex digit, which path_of_uri uses to tell an escape from a
// plain percent sign.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

json edit(const Document& doc, size_t begin, size_t end, std::string text) {
  return {{"range",
           {{"start", position_json(position_of(doc.text, *doc.index, begin))},
            {"end", position_json(position_of(doc.text, *doc.index, end))}}},
          {"newText", std::move(text)}};
}

}  // namespace

std::string path_of_uri(const std::string& uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.compare(0, kScheme.size(), kScheme) != 0) return "";
  std::string path;
  for (size_t i = kScheme.size(); i < uri.size(); ++i) {
    // Both digits must lie inside the uri, so a "%2" at its end is copied as written.
    if (uri[i] == '%' && i + 2 < uri.size() && hex_value(uri[i + 1]) >= 0 &&
        hex_value(uri[i + 2]) >= 0) {
      path.push_back(static_cast<char>(hex_value(uri[i + 1]) * 16 + hex_value(uri[i + 2])));
      i += 2;
    } else {
      path.push_back(uri[i]);
    }
  }
  return path.empty() || path[0] != '/' || path.find('\0') != std::string::npos ? "" : path;
}

uint8_t indent_for(const std::string& uri) {
  const std::string path = path_of_uri(uri);
  const int indent = path.empty() ? -1 : formatter::editorconfig_indent(path);
  return indent >= 0 ? static_cast<uint8_t>(indent) : kDefaultIndent;
}

json format_edits(const Document& doc, uint8_t indent) {
  formatter::FormatOptions options;
  options.indent = indent;
  Collect sink;
  formatter::ScriptReport report;
  formatter::format_script({reinterpret_cast<const uint8_t*>(doc.text.data()), doc.text.size()},
                           options, sink, &report);
  if (sink.text == doc.text) return json::array();
  return json::array({edit(doc, 0, doc.text.size(), std::move(sink.text))});
}

json range_format_edits(const Document& doc, uint8_t indent, uint32_t first, uint32_t last) {
  formatter::FormatOptions options;
  options.indent = indent;
  json out = json::array();
  uint16_t depth = 0;
  formatter::FormattedLine formatted{};
  for (size_t i = 0; i < doc.index->count() && i <= last; ++i) {
    const std::string_view line = doc.index->line(doc.text, i);
    formatter::format_line({reinterpret_cast<const uint8_t*>(line.data()), line.size()}, options,
                           &depth, &formatted);
    // Lines before first are skipped only after format_line has run, so their effect on depth is
    // kept.
    if (i < first || formatted.outcome != formatter::LineOutcome::kFormatted) continue;
    const size_t length = std::min<size_t>(formatted.length, formatted.text.size());
    const std::string text(reinterpret_cast<const char*>(formatted.text.data()), length);
    if (text != line) out.push_back(edit(doc, doc.index->starts[i], doc.index->ends[i], text));
  }
  return out;
}

}  // namespace lsp
