// Run control pieces on their own: the default extension (with its room check),
// name tokens and switches. Whole command lines are run by the golden cases.
#include "compiler/run_control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "compiler/state.h"

namespace {

TEST(AddDefaultExt, AppendsOnlyWithoutExtensionAndWithRoom) {
  struct Case {
    const char* name;
    std::string given;
    bool appended;
    std::string want;
  };
  const std::string dir = "C:\\TMP\\";  // 7 characters
  // The search for a dot runs back from the end and stops at a '\\' or ':', so "C:\\A.B\\PROG"
  // counts as having no extension. With the 7 characters of dir, 70 N's make 77, and ".CMD" brings
  // that to exactly 81; 71 N's would need 82.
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
    // The extra byte copies the terminator, which ADD_DEFAULT_EXT needs to find the end of the
    // name.
    std::memcpy(name.data(), c.given.c_str(), c.given.size() + 1);
    EXPECT_EQ(ADD_DEFAULT_EXT(name.data()), c.appended);
    // Compared for refused names too, because they are still upper-cased: "prog.scr" comes back as
    // "PROG.SCR".
    EXPECT_EQ(std::string(name.data()), c.want);
    // The byte after the 81 characters must stay the terminator. In the 77-character case the one
    // appended with ".CMD" lands exactly here.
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
    // The count leaves out the terminating zero, so a token at the end of the text stops by the
    // count.
    TextCursor cursor{text, static_cast<int16_t>(std::strlen(c.text))};
    EXPECT_EQ(GET_FNAME_TOKEN(&cursor), c.ok);
    if (c.ok) {
      std::string field(name_field.begin(), name_field.end());
      field.erase(field.find_last_not_of(' ') + 1);
      EXPECT_EQ(field, c.token);
    }
    // Checked on failure as well: the cursor then stands after the skipped blanks, so "   ;X"
    // leaves ";X".
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(cursor.at), static_cast<size_t>(cursor.left)),
        c.rest);
  }

  // One name that just fills the field, one a byte too long, and one whose blank comes only after
  // the 82nd byte and so cannot save it.
  for (const std::string& name : {long81, long82, long82 + " X"}) {
    SCOPED_TRACE(name.size());
    TextCursor cursor{reinterpret_cast<const uint8_t*>(name.data()),
                      static_cast<int16_t>(name.size())};
    const bool fits = name.size() == 81;
    EXPECT_EQ(GET_FNAME_TOKEN(&cursor), fits);
    EXPECT_EQ(name_field[kNameFieldChars], ' ');  // the field's guard blank stays
    // A name that is too long puts the cursor back at its start, so the whole text, 82 or 84
    // bytes, is left again.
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
  // The last flag is output_wanted, which the strip switches 1, S, Z and P set along with their
  // own; K and X do not. T is accepted but sets nothing. Lower case is refused because
  // PARSE_COMMAND_TAIL upper-cases the tail first, and CR is what a '/' at the very end reads as
  // its letter.
  const Case cases[] = {
      {'1', true, {on, 0, 0, 0, 0, 0, on}}, {'S', true, {0, on, 0, 0, 0, 0, on}},
      {'K', true, {0, 0, on, 0, 0, 0, 0}},  {'Z', true, {0, 0, 0, on, 0, 0, on}},
      {'P', true, {0, 0, 0, 0, on, 0, on}}, {'X', true, {0, 0, 0, 0, 0, on, 0}},
      {'T', true, {0, 0, 0, 0, 0, 0, 0}},   {'Q', false, {0, 0, 0, 0, 0, 0, 0}},
      {'s', false, {0, 0, 0, 0, 0, 0, 0}},  {'\r', false, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.letter));
    // PARSE_SWITCH sets flags and clears none, so without this the flags of earlier cases would
    // add up.
    reset_compiler_state();
    EXPECT_EQ(PARSE_SWITCH(c.letter), c.ok);
    // Comparing the whole struct also catches a flag that the letter should have left alone.
    EXPECT_EQ(std::memcmp(&run_options, &c.want, sizeof(RunOptions)), 0);
  }
}

}  // namespace
