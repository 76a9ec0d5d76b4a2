// A whole text: line ends, blank-line runs, depth carried over lines, Ctrl-Z, notes.
#include "formatter/script_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace formatter {
namespace {

struct Collect : FormatSink {
  std::string text;
  std::vector<std::pair<uint32_t, LineOutcome>> kept_lines;
  void put(std::span<const uint8_t> bytes) override {
    text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void kept(uint32_t line, LineOutcome outcome) override { kept_lines.emplace_back(line, outcome); }
};

// Keywords as written: the layout of lines is what these cases are about.
Collect format(const std::string& text, ScriptReport* report,
               const FormatOptions& options = FormatOptions{.keywords = KeywordStyle::kKeep}) {
  Collect sink;
  format_script({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, options, sink,
                report);
  return sink;
}

TEST(ScriptFormat, Texts) {
  struct Case {
    const char* name;
    std::string in;
    std::string want;
    bool lf;
    uint32_t lines;
  };
  const Case cases[] = {
      {"empty", "", "", false, 0},
      {"a last line without its end gets one", "HANGUP", "HANGUP\r\n", false, 1},
      {"CR LF kept", "DO\r\nHANGUP\r\nUNTIL FOUND\r\n", "DO\r\n    HANGUP\r\nUNTIL FOUND\r\n",
       false, 3},
      {"a lone CR ends a line", "DO\rHANGUP\r", "DO\r\n    HANGUP\r\n", false, 2},
      {"LF ends converted", "DO\nHANGUP\n", "DO\r\n    HANGUP\r\n", true, 2},
      {"one lone LF makes the text LF text", "DO\r\nHANGUP\n", "DO\r\n    HANGUP\r\n", true, 2},
      {"blank-line runs made one", "CLEAR\r\n\r\n  \r\n\r\nCLEAR\r\n", "CLEAR\r\n\r\nCLEAR\r\n",
       false, 5},
      {"nested blocks", "IF FOUND\r\nDO\r\nHANGUP\r\nUNTIL FOUND\r\nENDIF\r\n",
       "IF FOUND\r\n    DO\r\n        HANGUP\r\n    UNTIL FOUND\r\nENDIF\r\n", false, 5},
      {"from Ctrl-Z on as it stands", "DO\r\nHANG\x1A  junk\r\n\n", "DO\r\nHANG\x1A  junk\r\n\n",
       false, 1},
      {"a syntax error is kept and the depth goes on", "DO\r\n  N1 = =\r\nHANGUP\r\n",
       "DO\r\n  N1 = =\r\n    HANGUP\r\n", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptReport report;
    EXPECT_EQ(format(c.in, &report).text, c.want);
    EXPECT_EQ(report.lf_converted, c.lf);
    EXPECT_EQ(report.lines, c.lines);
  }
}

// A line's end (CR LF, CR, a lone LF, a Ctrl-Z, or none) at every place of lines up to
// past two eight-byte words, with a tab at every place before it or none, the line
// first or last: the end is found a word at a time (the last bytes one by one), and a
// tab is the one other byte that the search stops at, which it must not miss.
TEST(ScriptFormat, LineEndAtEveryPlace) {
  for (size_t length = 0; length <= 20; ++length) {
    for (size_t tab = 0; tab <= length + 1; ++tab) {  // length + 1: no tab
      std::string head = "MESSAGE \"" + std::string(length, 'x');
      std::string laid = head;
      if (tab <= length) {
        const size_t at = 9 + tab;  // within the quoted text
        head.insert(at, "\t");
        laid.insert(at, std::string(8 - at % 8, ' '));
      }
      head += "\"";
      laid += "\"";
      for (const char* end : {"\r\n", "\r", "\n", "\x1A"}) {
        SCOPED_TRACE(head + "|" + end);
        ScriptReport report;
        const std::string text = format(head + end + "HANGUP\r\n", &report).text;
        const std::string_view ends(end);
        if (ends == "\x1A") {
          EXPECT_EQ(text, head + end + "HANGUP\r\n");
          EXPECT_EQ(report.lines, 0u);
        } else {
          EXPECT_EQ(text, laid + "\r\nHANGUP\r\n");
          EXPECT_EQ(report.lines, 2u);
        }
        EXPECT_EQ(report.lf_converted, ends == "\n");
        // As the last line, where the search ends byte by byte.
        const std::string last = format(head + end, &report).text;
        EXPECT_EQ(last, ends == "\x1A" ? head + end : laid + "\r\n");
      }
      ScriptReport report;
      EXPECT_EQ(format(head, &report).text, laid + "\r\n");
      if (tab <= length) {  // a NUL where the tab stands: not one line to taviq, kept
        std::string nul = head;
        nul[9 + tab] = '\0';
        for (const std::string& rest : {std::string("\r\nHANGUP\r\n"), std::string()}) {
          const Collect sink = format(nul + rest, &report);
          EXPECT_EQ(sink.text, nul + "\r\n" + (rest.empty() ? "" : "HANGUP\r\n"));
          ASSERT_EQ(sink.kept_lines.size(), 1u);
          EXPECT_EQ(sink.kept_lines[0].second, LineOutcome::kTooLong);
        }
      }
    }
  }
}

TEST(ScriptFormat, SaysWhichLinesStay) {
  ScriptReport report;
  const Collect sink = format("HANGUP\r\nN1 = =\r\n; " + std::string(300, 'x') + "\r\n", &report);
  ASSERT_EQ(sink.kept_lines.size(), 2u);
  EXPECT_EQ(sink.kept_lines[0], std::make_pair(2u, LineOutcome::kSyntaxError));
  EXPECT_EQ(sink.kept_lines[1], std::make_pair(3u, LineOutcome::kTooLong));
  EXPECT_EQ(report.kept, 2u);
}

}  // namespace
}  // namespace formatter
