// Run control pieces on their own: the default extension (with its room check),
// name tokens, switches and the help and version words. Whole command lines are run
// by the golden cases.
#include "compiler/run_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/state.h"
#include "library/host_fake.h"
#include "library/version.h"

namespace {

// The name is edited in place and upper-cased before the extension is looked for, so a refused
// name still changes its case: "C:\A\prog.scr" gives false but comes back as "C:\A\PROG.SCR". The
// search runs backwards and stops at a '\' or ':', which is why the dot in "C:\A.B\PROG" does not
// count as an extension.
TEST(AddDefaultExt, AppendsOnlyWithoutExtensionAndWithRoom) {
  struct Case {
    const char* name;
    std::string given;
    bool appended;
    std::string want;
  };
  // The room check turns on these 7: 7 + 70 = 77 characters leave room for the 4 of ".CMD" (81),
  // while 7 + 71 = 78 would need 82.
  const std::string dir = "C:\\TMP\\";  // 7 characters
  const Case cases[] = {
      {"plain name", "C:\\A\\PROG", true, "C:\\A\\PROG.CMD"},
      {"lower case upper-cased", "c:\\a\\prog", true, "C:\\A\\PROG.CMD"},
      {"has extension", "C:\\A\\PROG.SCR", false, "C:\\A\\PROG.SCR"},
      {"extension upper-cased", "C:\\A\\prog.scr", false, "C:\\A\\PROG.SCR"},
      {"trailing dot", "C:\\A\\PROG.", false, "C:\\A\\PROG."},
      {"dot in a directory only", "C:\\A.B\\PROG", true, "C:\\A.B\\PROG.CMD"},
      {"dot before the drive colon", "C:PROG", true, "C:PROG.CMD"},
      {"77 characters: the result fills 81", dir + std::string(70, 'N'), true,
       dir + std::string(70, 'N') + ".CMD"},
      {"78 characters: no room", dir + std::string(71, 'N'), false, dir + std::string(71, 'N')},
      {"81 characters: no room", dir + std::string(74, 'N'), false, dir + std::string(74, 'N')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<char, kExpandedNameSize> name{};
    // The + 1 takes the terminator along; the longest name here, 7 + 74 = 81 characters, puts it
    // in the byte checked last.
    std::memcpy(name.data(), c.given.c_str(), c.given.size() + 1);
    EXPECT_EQ(ADD_DEFAULT_EXT(name.data()), c.appended);
    EXPECT_EQ(std::string(name.data()), c.want);
    // For the 77-character name this byte is the terminator copied with the extension, at 77 + 4 =
    // 81.
    EXPECT_EQ(name[kExpandedNameChars], '\0');
  }
}

TEST(GetFnameToken, CopiesUpToATerminator) {
  struct Case {
    const char* text;
    bool ok;
    std::string token;  // the field's start, blanks cut
    std::string rest;   // from the cursor afterwards
  };
  const std::string long81(81, 'L');
  const std::string long82(82, 'L');
  const Case cases[] = {
      {"  PROG.CMD OUT", true, "PROG.CMD", " OUT"},
      {"A,B", true, "A", ",B"},
      {"A;B", true, "A", ";B"},
      {"A\rB", true, "A", "\rB"},
      {"A\tB", true, "A\tB", ""},  // a tab does not end a token
      {",B", false, "", ",B"},
      {"   ", false, "", ""},
      {"   ;X", false, "", ";X"},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto* text = reinterpret_cast<const uint8_t*>(c.text);
    // The count leaves out the terminating NUL, so the end of the text alone has to stop the
    // token.
    TextCursor cursor{text, static_cast<int16_t>(std::strlen(c.text))};
    EXPECT_EQ(GET_FNAME_TOKEN(&cursor), c.ok);
    // After a failure the field may hold the part copied before the refusal, so it is compared
    // only on success.
    if (c.ok) {
      std::string field(name_field.begin(), name_field.end());
      field.erase(field.find_last_not_of(' ') + 1);
      EXPECT_EQ(field, c.token);
    }
    // A failed call leaves the cursor behind the leading blanks, not where it began: "   ;X"
    // leaves ";X".
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(cursor.at), static_cast<size_t>(cursor.left)),
        c.rest);
  }

  // The third name has a blank after its 82 bytes; the copy is refused at byte 82, before that
  // blank is reached.
  for (const std::string& name : {long81, long82, long82 + " X"}) {
    SCOPED_TRACE(name.size());
    TextCursor cursor{reinterpret_cast<const uint8_t*>(name.data()),
                      static_cast<int16_t>(name.size())};
    const bool fits = name.size() == 81;
    EXPECT_EQ(GET_FNAME_TOKEN(&cursor), fits);
    EXPECT_EQ(name_field[kNameFieldChars], ' ');  // the field's guard blank stays
    // Failure puts the cursor back at the name's start, and with no leading blanks that restores
    // the full count, 82 or 84.
    EXPECT_EQ(cursor.left, fits ? 0 : static_cast<int16_t>(name.size()));
  }
}

TEST(ParseSwitch, SetsTheFlagsOfItsLetter) {
  struct Case {
    uint8_t letter;
    bool ok;
    RunOptions want;
  };
  constexpr uint8_t on = 0xFF;
  // The last value is output_wanted, set by each strip letter but not by K or X. T is accepted and
  // sets nothing. 's' fails because upper-casing is done earlier, on the tail copy, and '\r' is
  // what a '/' at the end of the tail hands over as its letter.
  const Case cases[] = {
      {'1', true, {on, 0, 0, 0, 0, 0, on}}, {'S', true, {0, on, 0, 0, 0, 0, on}},
      {'K', true, {0, 0, on, 0, 0, 0, 0}},  {'Z', true, {0, 0, 0, on, 0, 0, on}},
      {'P', true, {0, 0, 0, 0, on, 0, on}}, {'X', true, {0, 0, 0, 0, 0, on, 0}},
      {'T', true, {0, 0, 0, 0, 0, 0, 0}},   {'Q', false, {0, 0, 0, 0, 0, 0, 0}},
      {'s', false, {0, 0, 0, 0, 0, 0, 0}},  {'\r', false, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.letter));
    // PARSE_SWITCH sets flags and clears none, so without this a row would still see those of the
    // rows before it.
    reset_compiler_state();
    EXPECT_EQ(PARSE_SWITCH(c.letter), c.ok);
    // Comparing the whole struct also catches a flag set by the wrong letter.
    EXPECT_EQ(std::memcmp(&run_options, &c.want, sizeof(RunOptions)), 0);
  }
}

// The words of the command line, each name the probe tries to open and what the
// open gives (2: not found, 5: refused, so something of that name is there).
TEST(AnswerHelpOrVersion, OnlyTheWholeTailNamingNoFile) {
  struct Case {
    const char* name;
    std::vector<const char*> words;
    DosError open_result;
    bool answered;
    std::string out;
    std::vector<std::string> tried;  // the ends of the names opened, in order
  };
  const std::string usage_start = "\r\nusage is: \"d>\" TAVIQ [/switch]";
  const std::string version_line =
      std::string("taviq (") + kProjectName + ") " + kProjectVersion + "\r\n";
  // Longer by itself than the 126 characters a tail holds, so there is no tail to read and the
  // answer is false before any open.
  const std::string long_word(130, 'A');
  // The word is compared before any file is tried, so rows with another tail expect no names. With
  // 2 the plain name is tried, then the one with ".CMD"; with 5 the first open already shows that
  // something is there.
  const Case cases[] = {
      {"help", {"--help"}, 2, true, usage_start, {"\\--HELP", "\\--HELP.CMD"}},
      {"help in capitals", {"--HELP"}, 2, true, usage_start, {"\\--HELP", "\\--HELP.CMD"}},
      {"version", {"--version"}, 2, true, version_line, {"\\--VERSION", "\\--VERSION.CMD"}},
      {"blanks and tabs round the word",
       {"\t--Version\t"},
       2,
       true,
       version_line,
       {"\\--VERSION", "\\--VERSION.CMD"}},
      {"a file of that name is there", {"--help"}, 5, false, "", {"\\--HELP"}},
      {"the word with an extension is tried once", {"--help.cmd"}, 2, false, "", {}},
      {"one letter short", {"--hel"}, 2, false, "", {}},
      {"one letter more", {"--helpx"}, 2, false, "", {}},
      {"one dash", {"-help"}, 2, false, "", {}},
      {"three dashes", {"---version"}, 2, false, "", {}},
      {"a switch", {"/help"}, 2, false, "", {}},
      {"beside another word", {"--help", "IN.CMD"}, 2, false, "", {}},
      {"twice", {"--version", "--version"}, 2, false, "", {}},
      {"nothing", {}, 2, false, "", {}},
      {"a tail too long to hold", {"--help", long_word.c_str()}, 2, false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    std::vector<std::string> tried;
    host.open_fault = [&](const char* name, uint8_t) -> std::optional<DosError> {
      tried.emplace_back(name);
      return c.open_result;
    };
    std::vector<const char*> argv = {"taviq"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    host.set_arguments(static_cast<int>(argv.size()), argv.data());
    ScopedHost use(host);
    // Clears the tail copy and name field that the previous row left behind.
    reset_run_control();
    EXPECT_EQ(ANSWER_HELP_OR_VERSION(), c.answered);
    EXPECT_EQ(host.out.substr(0, c.out.size()), c.out);
    // The prefix check above passes for any output when the wanted text is empty, so silence and
    // the version line are compared in full.
    if (!c.answered || c.out == version_line) {
      EXPECT_EQ(host.out, c.out);
    }
    // Stops the test on a mismatch, since the loop below indexes both lists with one counter.
    ASSERT_EQ(tried.size(), c.tried.size());
    for (size_t i = 0; i < tried.size(); ++i) {
      const std::string& end = c.tried[i];
      // Only the end is compared because expansion puts a directory before the name; the size test
      // comes first so that the subtraction cannot wrap.
      EXPECT_TRUE(tried[i].size() >= end.size() &&
                  tried[i].compare(tried[i].size() - end.size(), end.size(), end) == 0)
          << tried[i];
    }
  }
}

}  // namespace
