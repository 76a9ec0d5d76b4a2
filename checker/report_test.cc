// The output formats on their own: the gcc form as a terminal gets it (source line,
// caret under the right character, colour), and JSON text from bytes that are not
// UTF-8.
#include "checker/report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

checker::FileReport report_of(const std::string& name, const std::string& script) {
  checker::FileReport file;
  file.name = name;
  file.source.assign(script.begin(), script.end());
  file.result = checker::check_script(file.source);
  return file;
}

std::string gcc_text(const checker::FileReport& file, checker::GccStyle style) {
  checker::StringOut out;
  checker::write_gcc(out, file, style);
  return out.text();
}

TEST(GccForm, OnATerminalTheLineAndACaretFollow) {
  // The tab before the error is copied into the caret line, so the caret stands
  // under the "w" whatever the terminal's tab width.
  const checker::FileReport file = report_of("T.CMD", "\tMESSAGE \"hello\" world\r\n");
  EXPECT_EQ(gcc_text(file, {true, false}),
            "T.CMD:1:17: error: syntax error: unexpected 'world' [TQ101]\n"
            "    1 | \tMESSAGE \"hello\" world\n"
            "      | \t               ^\n");
}

TEST(GccForm, RelatedPlacesAreNotesWithTheirOwnLines) {
  const checker::FileReport file = report_of("T.CMD", "A:\r\nA:\r\n");
  EXPECT_EQ(gcc_text(file, {true, false}),
            "T.CMD:2:1: warning: duplicate label \"A\": first defined on line 1 [TQ202]\n"
            "    2 | A:\n"
            "      | ^\n"
            "T.CMD:1:1: note: first definition\n"
            "    1 | A:\n"
            "      | ^\n");
}

TEST(GccForm, ColourMarksPlaceSeverityAndCaret) {
  const checker::FileReport file = report_of("T.CMD", "!\r\n");
  EXPECT_EQ(gcc_text(file, {true, true}),
            "\x1b[1mT.CMD:1:1:\x1b[0m \x1b[1;31merror:\x1b[0m syntax error: unexpected '!' "
            "[TQ101]\n"
            "    1 | !\n"
            "      | \x1b[1;32m^\x1b[0m\n");
  // Without a terminal: the bare form, whatever the colour flag says of it.
  EXPECT_EQ(gcc_text(file, {false, false}),
            "T.CMD:1:1: error: syntax error: unexpected '!' [TQ101]\n");
}

TEST(JsonForm, NamesThatAreNotUtf8AreReplacedNotFatal) {
  const checker::FileReport file = report_of("caf\xe9.CMD", "!\r\n");
  const std::string text = checker::json_text(checker::json_report({&file, 1}));
  EXPECT_NE(text.find("caf\xef\xbf\xbd.CMD"), std::string::npos);  // U+FFFD
  const std::string sarif = checker::json_text(checker::sarif_report({&file, 1}));
  EXPECT_NE(sarif.find("caf%E9.CMD"), std::string::npos);  // the URI keeps the byte
}

TEST(SarifForm, AbsolutePathsBecomeFileUris) {
  const checker::FileReport file = report_of("/tmp/my script.CMD", "!\r\n");
  const nlohmann::json log = checker::sarif_report({&file, 1});
  EXPECT_EQ(log["runs"][0]["artifacts"][0]["location"]["uri"], "file:///tmp/my%20script.CMD");
  EXPECT_EQ(log["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["region"]["startLine"],
            1);
}

}  // namespace
