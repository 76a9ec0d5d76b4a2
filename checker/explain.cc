// The explanation is written from the finding table's entry alone; its example is
// checked here and now, so what it shows is what taviq-check says.
#include "checker/explain.h"

#include <string_view>
#include <utility>

#include "checker/checker.h"

namespace checker {

namespace {

// Builds the explanation of one code from its CodeInfo. Prose goes through wrapped, while example
// lines and their findings are copied unwrapped behind four blanks. explanation_text sets the
// order of the parts, runs the checker over the example through example_findings and ends with
// silencing_text and the path of the docs page.
constexpr size_t kWidth = 79;

// The text in lines of at most kWidth characters, each opened by the indent (a word
// longer than a line stands alone).
std::string wrapped(std::string_view text, std::string_view indent) {
  std::string out;
  std::string line(indent);
  for (;;) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) break;
    const size_t end = text.find(' ');
    const std::string_view word = text.substr(0, end);
    // The extra 1 is the blank before the word: a line of 70 characters takes a word of 8 (79 in
    // all) but not one of 9 (80). A line that holds just the indent takes any word, so an overlong
    // word never leaves an empty line before it.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > kWidth) {
      out += line + "\n";
      line = std::string(indent);
    }
    if (line.size() > indent.size()) line += ' ';
    line += word;
    // The last word was taken whole by substr(0, npos); removing npos characters would be
    // undefined.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end);
  }
  // The last line is still pending here. Empty or blank text leaves just the indent, and the
  // result is then "".
  if (line.size() > indent.size()) out += line + "\n";
  return out;
}

// The example's findings as the gcc form gives them, without source lines.
std::string example_findings(const CodeInfo& info) {
  // The span below only points into these bytes, so they must stay alive and unchanged during the
  // check.
  const std::string bytes = example_script(info);
  const std::span<const uint8_t> source(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size());
  CheckOptions options;
  options.display_name = "EXAMPLE.CMD";
  const CheckResult result = check_script(source, options);
  std::string out;
  const auto head = [&out](Position at, Severity severity) {
    out += "    EXAMPLE.CMD:" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
           severity_name(severity) + ": ";
  };
  for (const Finding& finding : result.findings) {
    head(finding.at, finding.severity);
    out += finding.message + " [" + code_info(finding.code).id + "]\n";
    for (const Related& related : finding.related) {
      // Related places are printed as notes under their finding, without a code in brackets.
      head(related.at, Severity::kNote);
      out += related.message + "\n";
    }
  }
  return out;
}

}  // namespace

std::string silencing_text(const CodeInfo& info) {
  const std::string id = info.id;
  const std::pair<std::string, const char*> ways[] = {
      {"* taviq-check: disable=" + id, "on the comment line before the line"},
      {"; taviq-check: disable=" + id, "(a ; comment line as well)"},
      {"GOTO X ; taviq-check: disable=" + id, "at the end of the line itself"},
      {"* taviq-check: disable-file=" + id, "anywhere, for the whole file"},
      {"taviq-check --exclude=" + id, "for every file of the run"},
      {"exclude = " + id, "in a .taviq-check file"},
  };
  std::string out;
  for (const auto& [form, where] : ways) {
    // Pads the form to 36 columns so that the explanations line up: "exclude = TQ201" has 15
    // characters and gets 21 blanks. The sizes are unsigned, so a form of 36 or more must not
    // reach the subtraction; it gets one blank.
    out += "    " + form + std::string(form.size() < 36 ? 36 - form.size() : 1, ' ') + where + "\n";
  }
  return out;
}

std::string explanation_text(Code code) {
  const CodeInfo& info = code_info(code);
  std::string out = std::string(info.id) + " " + info.name + " (" + severity_name(info.severity) +
                    ")\n\n" + wrapped(info.summary, "") + "\nWhy it matters:\n" +
                    wrapped(info.why, "  ") + "\nExample:\n";
  // A null example must be caught before the loop below, since a string_view cannot be built from
  // a null pointer.
  if (info.example == nullptr) {
    out += wrapped(
        "No script line is known to give it with the shipped grammar table; the code is kept "
        "so that the parser's reason has a name should one ever do.",
        "  ");
  } else {
    // The loop ends in its middle so that the piece after the last "\n" is printed too; an example
    // without any "\n" gives one line.
    for (std::string_view rest = info.example;;) {
      const size_t split = rest.find('\n');
      out += "    " + std::string(rest.substr(0, split)) + "\n";
      if (split == std::string_view::npos) break;
      rest.remove_prefix(split + 1);
    }
    if (code == Code::TQ501) out += "  (written with LF line ends)\n";
    out += "  taviq-check says:\n" + example_findings(info);
  }
  out += "\nFix:\n" + wrapped(info.fix, "  ") + "\nSilencing it:\n" + silencing_text(info) +
         "\nAll codes: " + codes_page() + "\n";
  return out;
}

}  // namespace checker
