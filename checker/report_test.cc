// The output formats on their own: the gcc form as a terminal gets it (source line,
// caret under the right character, colour, control bytes shown), names as each form
// writes them, and the streaming writers against the whole documents.
#include "checker/report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "checker/source_reader.h"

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
  // under the blank before "world" whatever the terminal's tab width, and ~ under
  // the word that blank leads to.
  const checker::FileReport file = report_of("T.CMD", "\tMESSAGE \"hello\" world\r\n");
  EXPECT_EQ(gcc_text(file, {true, false}),
            "T.CMD:1:17: error: syntax error: unexpected 'world' [TQ101]\n"
            "    1 | \tMESSAGE \"hello\" world\n"
            "      | \t               ^~~~~~\n");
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

// A name's control bytes and backslashes as C escapes, so that a finding is one line
// whatever the name; other bytes as they are.
TEST(GccForm, NamesAreEscapedAsInC) {
  struct Case {
    const char* name;
    std::string file;
    std::string shown;
  };
  const Case cases[] = {
      {"plain", "A.CMD", "A.CMD"},
      {"newline", "a\nb.CMD", "a\\nb.CMD"},
      {"CR and tab", "a\r\tb", "a\\r\\tb"},
      {"bell and form feed", "\a\f", "\\a\\f"},
      {"escape", "\x1b[31m", "\\033[31m"},
      {"other control bytes", std::string("\x01\x1f\x00", 3), "\\001\\037\\000"},
      {"DEL", "a\x7f", "a\\177"},
      {"backslash", "a\\n", "a\\\\n"},
      {"UTF-8 and Latin-1 bytes", "caf\xc3\xa9\xe9", "caf\xc3\xa9\xe9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checker::gcc_file_name(c.file), c.shown);
    const checker::FileReport file = report_of(c.file, "!\r\n");
    EXPECT_EQ(gcc_text(file, {false, false}),
              c.shown + ":1:1: error: syntax error: unexpected '!' [TQ101]\n");
  }
}

// On a terminal the line is shown with its control bytes made visible, never raw,
// and the caret still stands under the character the column names, ~ under the
// rest of the token.
TEST(GccForm, OnATerminalControlBytesAreShownNotSent) {
  struct Case {
    const char* name;
    std::string script;
    std::string shown;
  };
  const Case cases[] = {
      {"escape sequence", "MESSAGE \"\x1b[2J\" world\r\n",
       "T.CMD:1:15: error: syntax error: unexpected 'world' [TQ101]\n"
       "    1 | MESSAGE \"^[[2J\" world\n"
       "      |                ^~~~~~\n"},
      {"DEL and a bell before a tab", "MESSAGE \"\x7f\a\" \tworld\r\n",
       "T.CMD:1:13: error: syntax error: unexpected 'world' [TQ101]\n"
       "    1 | MESSAGE \"^?^G\" \tworld\n"
       "      |               ^~~~~~~\n"},
      {"a control byte in the token: two ~ under it", "MESSAGE \"a\" \"\x1b\"\r\n",
       "T.CMD:1:12: error: syntax error: unexpected '\"' [TQ101]\n"
       "    1 | MESSAGE \"a\" \"^[\"\n"
       "      |            ^~~~~\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gcc_text(report_of("T.CMD", c.script), {true, false}), c.shown);
  }
}

// Two names that differ only in bytes that are not UTF-8 read alike once replaced;
// each such name also gets its URI, which keeps the bytes apart.
TEST(JsonForm, NamesThatAreNotUtf8KeepTheirBytesInAUri) {
  const checker::FileReport files[] = {report_of("caf\xe9.CMD", "!\r\n"),
                                       report_of("caf\xe8.CMD", "!\r\n"),
                                       report_of("caf\xc3\xa9.CMD", "!\r\n")};
  const nlohmann::json document =
      nlohmann::json::parse(checker::json_text(checker::json_report(files)));
  EXPECT_EQ(document["files"][0]["uri"], "caf%E9.CMD");
  EXPECT_EQ(document["files"][1]["uri"], "caf%E8.CMD");
  EXPECT_EQ(document["files"][0]["file"], document["files"][1]["file"]);  // both replaced
  EXPECT_FALSE(document["files"][2].contains("uri"));  // valid UTF-8: the name says it all
}

TEST(JsonForm, Utf8IsTold) {
  struct Case {
    const char* name;
    std::string text;
    bool utf8;
  };
  const Case cases[] = {
      {"ASCII", "A.CMD", true},
      {"two bytes", "\xc3\xa9", true},
      {"three bytes", "\xe2\x82\xac", true},
      {"four bytes", "\xf0\x9f\x98\x80", true},
      {"a Latin-1 byte", "\xe9", false},
      {"cut short", "\xe2\x82", false},
      {"overlong", "\xc0\xaf", false},
      {"overlong three bytes", "\xe0\x80\xaf", false},
      {"a surrogate", "\xed\xa0\x80", false},
      {"past U+10FFFF", "\xf4\x90\x80\x80", false},
      {"a lone continuation byte", "\x80", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checker::is_utf8(c.text), c.utf8);
  }
}

// The writers write as they go what the whole documents hold, byte for byte: runs
// of several files, a file that could not be read, standard input, names that are
// not UTF-8, no finding at all, and enough findings to leave memory for the spill.
TEST(StreamedForms, GiveTheBytesOfTheWholeDocument) {
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "S1 = S30\r\nGOSUB NOWHERE\r\nDO\r\n";
  checker::FileReport unreadable;
  unreadable.name = "GONE.CMD";
  unreadable.readable = false;
  unreadable.error = "No such file or directory";
  struct Case {
    const char* name;
    std::vector<checker::FileReport> files;
  };
  const Case cases[] = {
      {"one clean file", {report_of("A.CMD", "MESSAGE \"hi\"\r\n")}},
      {"related places",
       {report_of("B.CMD", "GOTO INSIDE\r\nWHILE N1 LT 3\r\nINSIDE:\r\nENDWHILE\r\nA:\r\nA:\r\n")}},
      {"several files, one unreadable, standard input",
       {report_of("A.CMD", "!\r\n"), unreadable, report_of(checker::kStdinName, "ENDIF\r\n")}},
      {"names that are not UTF-8", {report_of("caf\xe9.CMD", "!\r\n"), report_of("a\nb", "!\n")}},
      {"a line too long", {report_of("LONG.CMD", std::string(checker::kMaxLineBytes + 1, 'x'))}},
      {"many findings", {report_of("MANY.CMD", many)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names;
    for (const checker::FileReport& file : c.files) names.push_back(file.name);
    checker::StringOut json;
    checker::write_report(*checker::json_writer(json), c.files);
    EXPECT_EQ(json.text(), checker::json_text(checker::json_report(c.files)));
    checker::StringOut sarif;
    checker::write_report(*checker::sarif_writer(sarif, names), c.files);
    EXPECT_EQ(sarif.text(), checker::json_text(checker::sarif_report(c.files)));
  }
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
