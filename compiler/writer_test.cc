// Tests of the output writer: the text steps on the line buffer, the five forms
// on hand-built TVECT heads, and the output buffer, written to a real file in a
// scratch folder.
#include "compiler/writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "compiler/state.h"
#include "compiler/writer_tables.h"
#include "grammar/statements.h"
#include "library/disc.h"
#include "library/host_fake.h"

namespace {

using Bytes = std::string;

// The statement head, and for SET the sub-code token after it.
void set_head(uint16_t code, std::optional<uint16_t> sub_code = std::nullopt) {
  // The code goes in low byte first: 141 gives 05 01 8D 00, and sub-code 5 after it 05 01 05 00.
  std::vector<uint8_t> bytes = {0x05, 0x01, static_cast<uint8_t>(code & 0xFF),
                                static_cast<uint8_t>(code >> 8)};
  if (sub_code) {
    bytes.insert(bytes.end(), {0x05, 0x01, static_cast<uint8_t>(*sub_code & 0xFF),
                               static_cast<uint8_t>(*sub_code >> 8)});
  }
  // Bytes of an earlier, longer head stay in tvect past the copied ones, so the length set next is
  // what marks where this head ends.
  std::copy(bytes.begin(), bytes.end(), tvect.bytes.begin());
  tvect.length = static_cast<uint16_t>(bytes.size());
}

// Puts a line of at most kLineChars characters, with its closing NUL, into the line buffer. A
// longer one fails the assertion and leaves the buffer as it was; since the assertion returns from
// this function alone, the calling test still runs on.
void set_line(const Bytes& line) {
  ASSERT_LE(line.size(), kLineChars);
  line_buffer.fill(0xEE);  // anything a step reads past the text shows up
  std::memcpy(line_buffer.data(), line.data(), line.size());
  // For a full line the NUL lands at index kLineChars, one past the last text character.
  line_buffer[line.size()] = 0;
}

// Runs one text step on the line and gives the resulting text; checks the NUL.
Bytes apply(uint16_t (*step)(uint16_t), const Bytes& line) {
  // The step rewrites the buffer in place, so every call starts from a newly set line. The result
  // is read by the length the step gives, and the NUL must stand exactly at that length.
  set_line(line);
  const uint16_t length = step(static_cast<uint16_t>(line.size()));
  EXPECT_LE(length, kLineChars);
  EXPECT_EQ(line_buffer[length], 0);
  return Bytes(reinterpret_cast<const char*>(line_buffer.data()), length);
}

// The text in the line buffer after COMPACT_LINE; checks the NUL.
Bytes compacted(unsigned words = 0) {
  // No length is passed, unlike in apply: COMPACT_LINE finds the end of the text by its NUL, which
  // set_line has stored.
  const uint16_t length = COMPACT_LINE(words);
  EXPECT_LE(length, kLineChars);
  EXPECT_EQ(line_buffer[length], 0);
  return Bytes(reinterpret_cast<const char*>(line_buffer.data()), length);
}

// Gives each test an empty output file in its own scratch folder and a fake host. The tests look
// at two places: the file, for what has left the output buffer, and fake_.out, for the messages.
class WriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "writer_test.XXXXXX").string();
    // mkdtemp replaces the six X characters inside the string itself, so the folder name can be
    // taken from pattern only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/OUT.SCR";
    // The compiler state is reset before the file is opened, because open_output stores the new
    // handle and the open mark in that state.
    reset_compiler_state();
    open_output();
  }

  // Closes without a flush: bytes still in the output buffer are dropped by the reset_writer of
  // the next open_output, not written here.
  void TearDown() override {
    close_output();
    std::filesystem::remove_all(dir_);
  }

  // Starts an output file with an empty buffer. Tests that loop over cases call it again on the
  // same path, after close_output, so that each case finds its own bytes alone in the file.
  void open_output() {
    reset_writer();
    ASSERT_EQ(CREATE(path_.c_str(), 0, &output_file.handle), 0);
    output_file.open = 0xFF;
  }

  void close_output() {
    // The open mark makes a second close harmless: a test may close the file itself, and TearDown
    // then finds the mark at 0 and skips CLOSE.
    if (output_file.open) (void)CLOSE(output_file.handle);
    output_file.open = 0;
    output_file.handle = -1;
  }

  // Reads the file through a stream of its own, so it sees what the writer has handed to the host
  // and nothing that still waits in the output buffer. Several tests rely on this to tell when the
  // buffer was written out.
  Bytes file_bytes() const {
    std::ifstream in(path_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // What the statement loop does after the last line, then the file's bytes.
  Bytes finish() {
    (void)FLUSH_OUTPUT();
    // FLUSH_OUTPUT keeps the fill count, so without this reset the bytes just written would still
    // count as waiting in the buffer.
    reset_writer();
    return file_bytes();
  }

  // One line through WRITE_STATEMENT under one form switch, in a fresh file.
  Bytes write_form(uint8_t RunOptions::*form, uint16_t code, std::optional<uint16_t> sub_code,
                   const Bytes& line) {
    // A call may follow others in the same test, so the file and the buffer are started anew and
    // the result holds this line alone.
    close_output();
    open_output();
    // All switches are cleared first, so the one set next is the single form in force; a null form
    // leaves none.
    run_options = RunOptions{};
    if (form != nullptr) run_options.*form = 0xFF;
    set_head(code, sub_code);
    set_line(line);
    WRITE_STATEMENT();
    return finish();
  }

  // use_ is built from fake_, so fake_ must be declared first: members are constructed in this
  // order and destroyed in the reverse one.
  FakeHost fake_;
  ScopedHost use_{fake_};
  std::string dir_;
  std::string path_;
};

// Pointers to the switch members, so that a table row can name the form it runs under and
// write_form can set it in any RunOptions.
constexpr auto kPartial = &RunOptions::partial_strip;
constexpr auto kFull = &RunOptions::full_strip;
constexpr auto kToken = &RunOptions::token_strip;
constexpr auto kPrefix = &RunOptions::prefix_strip;

// Has something for each step to remove: leading blanks, runs of blanks between words, a blank
// before the comment, and the comment.
const Bytes kSetAlarm = "   SET  ALARM   ON   ; comment";

TEST_F(WriterTest, SetAlarmOnInEveryTextForm) {
  struct Case {
    const char* name;
    uint8_t RunOptions::*form;
    Bytes want;
  };
  // In the prefix form the second byte is 256 minus the statement code: 256 - 141 = 115 = 0x73. In
  // the token form SET has the lead byte FF and then 256 minus the sub-code, 256 - 5 = 0xFB; ON is
  // the first operand keyword, so it becomes 256 - 1 = 0xFF.
  for (const Case& c :
       {Case{"partial", kPartial, "SET ALARM ON\r"}, Case{"full", kFull, "SET ALAR ON\r"},
        Case{"prefix", kPrefix, "\xFE\x73SET ALAR ON\r"},
        Case{"token", kToken, "\xFF\xFB\xFF\r"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(write_form(c.form, 141, 5, kSetAlarm), c.want);
  }
}

TEST_F(WriterTest, FirstFormSwitchDecides) {
  struct Case {
    const char* name;
    std::vector<uint8_t RunOptions::*> forms;
    Bytes want;
  };
  // A TVECT record is the length as two bytes, low byte first, then that many bytes of tvect: here
  // 8, then the SET head and its sub-code token. The explicit sizes are needed because the strings
  // contain NULs.
  const Bytes record = Bytes("\x08\x00", 2) + Bytes("\x05\x01\x8D\x00\x05\x01\x05\x00", 8);
  // The rows fix the order in which the switches are looked at: dump, partial, full, token,
  // prefix. A row with several set must give the output of the first in that order; keep_output
  // chooses no form, so nothing is written, not even a CR.
  for (const Case& c : {Case{"X before all", {kPartial, &RunOptions::tvect_dump, kToken}, record},
                        Case{"1 before S", {kFull, kPartial}, "SET ALARM ON\r"},
                        Case{"S before Z and P", {kPrefix, kToken, kFull}, "SET ALAR ON\r"},
                        Case{"Z before P", {kPrefix, kToken}, "\xFF\xFB\xFF\r"},
                        Case{"none", {&RunOptions::keep_output}, ""}}) {
    SCOPED_TRACE(c.name);
    close_output();
    open_output();
    run_options = RunOptions{};
    // The order in which a row lists its switches has no meaning, since all are set before the
    // line is written.
    for (auto form : c.forms) run_options.*form = 0xFF;
    set_head(141, 5);
    set_line(kSetAlarm);
    WRITE_STATEMENT();
    EXPECT_EQ(finish(), c.want);
  }
}

TEST_F(WriterTest, PartialStripKeepsQuotedTextAndOperatorNeighbours) {
  struct Case {
    const char* name;
    Bytes line;
    Bytes want;
  };
  // In the backquote row the pair `\" does not close the string, so the first ';' is text and the
  // string ends at the next quote; the second ';' starts the comment. A line that strips down to
  // nothing still gives its CR.
  for (const Case& c : {
           Case{"semicolon and doubled blanks in quotes", "  MESSAGE  \"A;  B\"   ; note",
                "MESSAGE \"A;  B\""},
           Case{"backquote keeps the string open", "MESSAGE \"A`\" ; B\" ; C",
                "MESSAGE \"A`\" ; B\""},
           Case{"operators", "N1 = N2 + 3", "N1=N2+3"},
           Case{"every operator character", "A = B + C - D / E * F \\ G ^ H & I | J ~ K , L",
                "A=B+C-D/E*F\\G^H&I|J~K,L"},
           Case{"blanks beside < > : ( ) . and quotes stay", "IF N1 < 3 ( N2 > 4 ) : . \"X\" Y",
                "IF N1 < 3 ( N2 > 4 ) : . \"X\" Y"},
           Case{"string open to the end keeps its blanks", "MESSAGE \"AB  ; CD  ",
                "MESSAGE \"AB  ; CD  "},
           Case{"blanks after a closed string go", "MESSAGE \"AB\"   ", "MESSAGE \"AB\""},
           Case{"only blanks and a comment", "     ; nothing", ""},
       }) {
    SCOPED_TRACE(c.name);
    // Every row runs under code 111, even the assignment and the IF: partial strip works from the
    // text and leaves keywords whole, so the code makes no difference to the result.
    EXPECT_EQ(write_form(kPartial, 111, std::nullopt, c.line), c.want + "\r");
  }
}

TEST_F(WriterTest, QuotedTextSurvivesEveryForm) {
  // MESS (111) has one keyword word and a 5-character statement keyword.
  const Bytes line = "MESSAGE \"ON;  TEXT\" ; comment";
  // The same line in four forms; in each the ';', the two blanks and the word ON inside the quotes
  // must stay. Partial strip keeps MESSAGE whole.
  EXPECT_EQ(write_form(kPartial, 111, std::nullopt, line), "MESSAGE \"ON;  TEXT\"\r");
  EXPECT_EQ(write_form(kFull, 111, std::nullopt, line), "MESS \"ON;  TEXT\"\r");
  // 0x91 is 256 - 111, put before the same text that full strip gives.
  EXPECT_EQ(write_form(kPrefix, 111, std::nullopt, line), "\xFE\x91MESS \"ON;  TEXT\"\r");
  // The token stands for the 5 characters \"MESS \" of the shortened text, so the quoted text
  // follows it directly. ON inside the quotes does not become the operand byte FF.
  EXPECT_EQ(write_form(kToken, 111, std::nullopt, line), "\xFE\x91\"ON;  TEXT\"\r");
}

TEST_F(WriterTest, LabelForms) {
  struct Case {
    const char* name;
    uint8_t RunOptions::*form;
    Bytes line;
    Bytes want;
  };
  // Partial strip leaves the label's length alone; the other three forms cut it by the same rule
  // and put no token before it. The length counts the colon: \"ABCDEFGH :\" has 10 characters and
  // is cut to 8 plus ':', while \"ABCDEFG :\" has 9 and keeps its blank. \"ABCDEFG HIJ:\" is cut
  // to \"ABCDEFG \", loses the trailing blank and then gets its colon.
  for (const Case& c : {
           Case{"short, partial", kPartial, "  LOOP1  :", "LOOP1 :\r"},
           Case{"short, full", kFull, "  LOOP1  :", "LOOP1 :\r"},
           Case{"short, token", kToken, "  LOOP1  :", "LOOP1 :\r"},
           Case{"short, prefix", kPrefix, "  LOOP1  :", "LOOP1 :\r"},
           Case{"eight letters, partial", kPartial, "ABCDEFGH  :", "ABCDEFGH :\r"},
           Case{"eight letters, full", kFull, "ABCDEFGH  :", "ABCDEFGH:\r"},
           Case{"eight letters, token", kToken, "ABCDEFGH  :", "ABCDEFGH:\r"},
           Case{"eight letters, prefix", kPrefix, "ABCDEFGH  :", "ABCDEFGH:\r"},
           Case{"nine characters stay", kFull, "ABCDEFGH:", "ABCDEFGH:\r"},
           Case{"nine with a blank before the colon stay", kFull, "ABCDEFG :", "ABCDEFG :\r"},
           Case{"blanks inside the first eight go", kFull, "MY LABEL1:", "MY LABEL:\r"},
           Case{"trailing blanks of the eight go", kFull, "ABCDEFG HIJ:", "ABCDEFG:\r"},
       }) {
    SCOPED_TRACE(c.name);
    // Code 0 marks the line as a label.
    EXPECT_EQ(write_form(c.form, 0, std::nullopt, c.line), c.want);
  }
}

TEST_F(WriterTest, KeywordShortening) {
  struct Case {
    const char* name;
    uint16_t code;
    std::optional<uint16_t> sub_code;
    Bytes line;
    Bytes want;  // full strip
  };
  // The count limits how many words are cut: 117 has three, so ON, ESCAPE and GOSUB are used up
  // and LABEL1 stays whole. In \"ON (ESCAPE GOSUB\" the '(' takes the second place, ESCAPE the
  // third, and GOSUB is no longer reached. Codes from 1000 up and a sub-code past the table have
  // no words to cut.
  for (const Case& c : {
           Case{"three words", 117, {}, "ON ESCAPE GOSUB LABEL1", "ON ESCA GOSU LABEL1"},
           Case{"one word", 86, {}, "GOSUB LABEL1", "GOSU LABEL1"},
           Case{"no word", 87, {}, "GOTO LONGLABEL", "GOTO LONGLABEL"},
           Case{"SET with three words", 141, 38, "SET DUPLEX HALFWAY", "SET DUPL HALF"},
           Case{"SET sub-code past the table", 141, 109, "SET ALARMING ON", "SET ALARMING ON"},
           Case{"a non-word character uses up a word",
                117,
                {},
                "ON (ESCAPE GOSUB",
                "ON (ESCA GOSUB"},
           Case{"no word is cut inside quotes",
                117,
                {},
                "ON \"ESCAPE\" GOSUBROUTINE",
                "ON \"ESCAPE\" GOSUBROUTINE"},
           Case{"text shorter than the count", 117, {}, "ONWARDS", "ONWA"},
           Case{"word characters include _ ` and 127",
                1,
                {},
                "AC_`\x7F"
                "CEPT X",
                "AC_` X"},
           Case{"one-line IF", 1002, {}, "IF SUCCESS MESSAGE \"HI\"", "IF SUCCESS MESSAGE \"HI\""},
           Case{"one-line ELSE", 1003, {}, "ELSE MESSAGE \"HI\"", "ELSE MESSAGE \"HI\""},
           Case{"assignment", 1000, {}, "N5 = N12", "N5=N12"},
       }) {
    SCOPED_TRACE(c.name);
    // Full strip shows the cut by itself, with no token bytes before the text.
    EXPECT_EQ(write_form(kFull, c.code, c.sub_code, c.line), c.want + "\r");
  }
}

TEST_F(WriterTest, TokenStrip) {
  struct Case {
    const char* name;
    uint16_t code;
    std::optional<uint16_t> sub_code;
    Bytes line;
    Bytes want;
  };
  // The second byte of an assignment token is 256 minus the name's position in its table: N5 is
  // the 95th name, so 256 - 95 = 161 = 0xA1, after FC for N, FB for S or FA for V. Operand
  // keywords follow the same rule: TEXT is the 6th, so it gives 0xFA. A NOT with a blank after it
  // and a NOT at the end of the line are separate names with separate bytes.
  for (const Case& c : {
           Case{"ON ESCAPE GOSUB", 117, {}, "ON ESCAPE GOSUB LABEL1", "\xFE\x8B\xD2 \xD0 LABEL1"},
           Case{"N5", 1000, {}, "N5 = 3", "\xFC\xA1=3"},
           Case{"N0 and N99", 1000, {}, "N99 = N0", "\xFC\xFF=\xA4"},
           Case{"N12 is not N1", 1000, {}, "n12=1", "\xFC\xA8=1"},
           Case{"S0", 1001, {}, "S0 = \"ON\"", "\xFB\xE2=\"ON\""},
           Case{"S29", 1001, {}, "S29=S1", "\xFB\xFF=\x99"},
           Case{"V99", 1001, {}, "V99 = S1", "\xFA\xFF=\x99"},
           Case{"V0", 1001, {}, "V0=\"\"", "\xFA\x9C=\"\""},
           Case{"assignment without a name", 1000, {}, "N 5 = N2 + 3", "N 5=N2+3"},
           Case{"string assignment without a name", 1001, {}, "S 1 = \"ON\"", "S 1=\"ON\""},
           Case{"one-line IF", 1002, {}, "IF SUCCESS GOTO DONE", "IF SUCCESS GOTO DONE"},
           Case{"one-line ELSE", 1003, {}, "ELSE GOTO DONE", "ELSE GOTO DONE"},
           Case{"SET sub-code past the table", 141, 200, "SET ALARM ON", "SET ALARM ON"},
           Case{"TEXT begins a word", 20, {}, "CLEAR (TEXTS)", "\xFE\xEC(\xFAS)"},
           Case{"OFF is not ON", 141, 5, "SET ALARM OFF", "\xFF\xFB\xFE"},
           Case{"names with a blank need one",
                89,
                {},
                "IF NOT SUCCESS AND NOT",
                "\xFE\xA7\xCC\xC9\xA7\x90"},
           Case{"a name must end within the text", 141, 5, "SET ALARM TCON", "\xFF\xFB\x8A"},
           Case{"text shorter than the keyword", 17, {}, "BYE", "\xFE\xEF"},
       }) {
    SCOPED_TRACE(c.name);
    // Lines that get no token, such as \"N 5 = N2 + 3\", must come out with their operands as text
    // too: N2 stays N2.
    EXPECT_EQ(write_form(kToken, c.code, c.sub_code, c.line), c.want + "\r");
  }
}

TEST_F(WriterTest, PrefixStrip) {
  struct Case {
    const char* name;
    uint16_t code;
    Bytes line;
    Bytes want;
  };
  // Statements get the lead byte FE and 256 minus the code, so 117 gives 0x8B. Assignments keep
  // the variable name in the text, and their second byte is FF whichever variable is assigned.
  // One-line IF and ELSE get no prefix.
  for (const Case& c : {
           Case{"statement", 117, "ON ESCAPE GOSUB LABEL1", "\xFE\x8BON ESCA GOSU LABEL1"},
           Case{"numeric assignment", 1000, "N5 = 3", "\xFC\xFFN5=3"},
           Case{"string assignment", 1001, "V99 = \"A\"", "\xFB\xFFV99=\"A\""},
           Case{"one-line IF", 1002, "IF SUCCESS GOTO DONE", "IF SUCCESS GOTO DONE"},
           Case{"one-line ELSE", 1003, "ELSE GOTO DONE", "ELSE GOTO DONE"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(write_form(kPrefix, c.code, std::nullopt, c.line), c.want + "\r");
  }
}

TEST_F(WriterTest, TvectDumpWritesRecordsOnly) {
  run_options.tvect_dump = 0xFF;
  // Set as well so that a line of text would show up in the file if the dump did not take
  // precedence.
  run_options.partial_strip = 0xFF;
  set_head(0);
  const uint8_t label_char[] = {0x05, 0x01, 'A', 0x00};
  // Adds one label character token behind the 4-byte head. set_head has set the length to 4, so it
  // must be raised to 8 by hand for the record to include the token.
  std::copy(std::begin(label_char), std::end(label_char), tvect.bytes.begin() + 4);
  tvect.length = 8;
  set_line("A:");
  WRITE_STATEMENT();
  set_line("GARBAGE ; failed");
  // Under the dump a failed line leaves no record and no text, so the two records in the file
  // stand directly one after the other.
  WRITE_ERROR_LINE();
  // Sets the length back to 4, so the label character still lying in tvect behind the head stays
  // out of this record.
  set_head(17);
  set_line("BYE");
  WRITE_STATEMENT();
  // The string is split before the A because a hex escape takes in every hex digit after it:
  // \"\\x01A\" would be a single character.
  EXPECT_EQ(finish(), Bytes("\x08\x00\x05\x01\x00\x00\x05\x01"
                            "A\x00",
                            10) +
                          Bytes("\x04\x00\x05\x01\x11\x00", 6));
}

TEST_F(WriterTest, ErrorLinesArePartiallyStripped) {
  struct Case {
    const char* name;
    uint8_t RunOptions::*form;
    Bytes want;
  };
  // With no form chosen a failed line is still written, unlike a statement, and token strip does
  // not tokenize it. Of the rows here, the dump alone suppresses it.
  for (const Case& c : {Case{"no form", nullptr, "SET ALARM MAYBE\r"},
                        Case{"token strip", kToken, "SET ALARM MAYBE\r"},
                        Case{"tvect dump", &RunOptions::tvect_dump, ""}}) {
    SCOPED_TRACE(c.name);
    close_output();
    open_output();
    run_options = RunOptions{};
    if (c.form != nullptr) run_options.*c.form = 0xFF;
    set_line("  SET  ALARM   MAYBE  ; oops");
    WRITE_ERROR_LINE();
    EXPECT_EQ(finish(), c.want);
  }
}

TEST_F(WriterTest, NothingWithoutAnOutputFile) {
  // The fixture has opened a file, so it is closed first.
  close_output();
  run_options.tvect_dump = 0xFF;
  set_head(17);
  // A thousand records of 2 + 4 bytes, 6000 in all, are more than the 2048-byte buffer holds. Had
  // they been stored, the buffer would have had to be written out with no file open.
  for (int i = 0; i < 1000; ++i) WRITE_STATEMENT();
  run_options = RunOptions{};
  set_line("BAD LINE");
  for (int i = 0; i < 1000; ++i) WRITE_ERROR_LINE();
  EXPECT_TRUE(FLUSH_OUTPUT());
  // No message may appear: a missing output file is not a write error.
  EXPECT_EQ(fake_.out, "");
}

TEST_F(WriterTest, BufferFilledExactlyStaysUntilTheNextByte) {
  const Bytes block(2000, 'a');
  const Bytes rest(48, 'b');
  ASSERT_TRUE(PUT_OUTPUT(reinterpret_cast<const uint8_t*>(block.data()), 2000));
  ASSERT_TRUE(PUT_OUTPUT(reinterpret_cast<const uint8_t*>(rest.data()), 48));
  // 2000 + 48 = 2048 bytes fill the buffer, and still nothing is written.
  EXPECT_EQ(file_bytes().size(), 0u);
  const uint8_t next = 'c';
  ASSERT_TRUE(PUT_OUTPUT(&next, 1));
  // The 2049th byte forces the write before it is stored, so the file holds the full buffer
  // without the 'c'.
  EXPECT_EQ(file_bytes(), block + rest);
  EXPECT_EQ(finish(), block + rest + "c");
}

TEST_F(WriterTest, LineAtTheBufferEndGoesOutAsTwoStores) {
  // After 2040 bytes: 7 characters and the CR fit; 8 fill the buffer and the CR writes
  // it out; 9 do not fit, so the 2040 go first.
  struct Case {
    uint16_t length;
    size_t written;  // in the file before the finish
  };
  const Bytes first(2040, 'a');
  // 2040 + 7 + 1 is exactly 2048, and a full buffer stays; with 8 the text alone reaches 2048 and
  // the CR finds no room; 2040 + 9 would be 2049, so the buffer goes out before the text is
  // stored.
  for (const Case& c : {Case{7, 0}, Case{8, 2048}, Case{9, 2040}}) {
    SCOPED_TRACE(c.length);
    close_output();
    open_output();
    const Bytes line(c.length, 'L');
    ASSERT_TRUE(PUT_OUTPUT(reinterpret_cast<const uint8_t*>(first.data()), 2040));
    WRITE_LINE(reinterpret_cast<const uint8_t*>(line.data()), c.length);
    // Checked before finish, which would write the rest and hide at which store the buffer went
    // out.
    EXPECT_EQ(file_bytes().size(), c.written);
    EXPECT_EQ(finish(), first + line + "\r");
  }
}

TEST_F(WriterTest, TvectRecordFillingTheBufferIsOneStore) {
  // Eight records of 2 + 254 bytes fill the buffer exactly.
  run_options.tvect_dump = 0xFF;
  set_head(17);
  // Raises the length far past the 4-byte head; whatever tvect holds there is dumped with it, so
  // the checks below compare sizes and not contents.
  tvect.length = 254;
  for (int i = 0; i < 8; ++i) WRITE_STATEMENT();
  EXPECT_EQ(file_bytes().size(), 0u);
  WRITE_STATEMENT();
  // The ninth record finds no room and sends out the first eight; its own 256 bytes wait for the
  // finish.
  EXPECT_EQ(file_bytes().size(), 2048u);
  EXPECT_EQ(finish().size(), 2048u + 256u);
}

TEST_F(WriterTest, FailedWriteLosesTheLineAndRetries) {
  bool full = false;
  int writes = 0;
  // The hook stands in for the disc: no value lets the write go through, an error makes it fail.
  // It refers to locals of this test, so no write may come after the test body ends; finish is the
  // last one.
  fake_.write_fault = [&](int16_t, const void*, uint16_t,
                          uint16_t* written) -> std::optional<DosError> {
    ++writes;
    if (!full) return std::nullopt;
    *written = 0;
    return kShortWrite;
  };
  const Bytes first(2040, 'a');
  ASSERT_TRUE(PUT_OUTPUT(reinterpret_cast<const uint8_t*>(first.data()), 2040));
  full = true;
  // 2040 + 10 does not fit, so the buffer has to be written first. That fails and the text is
  // dropped, but the 2040 bytes stay and the CR still fits as byte 2041.
  WRITE_LINE(reinterpret_cast<const uint8_t*>("LOST LINE!"), 10);  // text lost, CR kept
  EXPECT_EQ(fake_.out, "Error writing to file: \r\n");
  WRITE_LINE(reinterpret_cast<const uint8_t*>("LOST AGAIN"), 10);  // tried again, not said again
  EXPECT_EQ(fake_.out, "Error writing to file: \r\n");
  // One attempt for each lost text; the two CRs fitted into the buffer and needed none.
  EXPECT_EQ(writes, 2);
  full = false;
  WRITE_LINE(reinterpret_cast<const uint8_t*>("KEPT"), 4);
  // 2040 bytes, two CRs and \"KEPT\\r\" make 2047, so everything kept goes out in this one flush.
  // The lost lines are left as bare CRs.
  EXPECT_EQ(finish(), first + "\r\rKEPT\r");
  EXPECT_EQ(fake_.out, "Error writing to file: \r\n");
}

TEST_F(WriterTest, ShortWriteIsNotWrittenTwice) {
  int calls = 0;
  fake_.write_fault = [&](int16_t handle, const void* data, uint16_t,
                          uint16_t* written) -> std::optional<DosError> {
    // Just the first call is cut short; later ones go through whole.
    if (++calls != 1) return std::nullopt;
    // DOS's short write: no error, fewer bytes than asked for
    EXPECT_EQ(fake_.PosixHost::write_handle(handle, data, 100, written), 0);
    // Error 0 with 100 in *written: the writer can tell that bytes are left over by the count
    // alone.
    return DosError{0};
  };
  Bytes all;
  // The letters repeat every 26 bytes, and 100 is no multiple of 26, so a second write that began
  // at byte 0 instead of byte 100 would show in the comparison.
  for (int i = 0; i < 2048; ++i) all += static_cast<char>('A' + i % 26);
  ASSERT_TRUE(PUT_OUTPUT(reinterpret_cast<const uint8_t*>(all.data()), 2048));
  const uint8_t more = '!';
  // Making room failed, so the '!' is not stored and has to be put again below.
  EXPECT_FALSE(PUT_OUTPUT(&more, 1));
  EXPECT_EQ(file_bytes(), all.substr(0, 100));
  // The retry writes the 1948 bytes left over and then stores the '!', so the whole text is in the
  // file once.
  EXPECT_TRUE(PUT_OUTPUT(&more, 1));
  EXPECT_EQ(finish(), all + "!");
}

TEST_F(WriterTest, FullDevice) {
  // The test needs the Linux device that accepts an open and fails each write for lack of space;
  // elsewhere it is skipped.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  close_output();
  // Opens the existing device instead of creating a file, after the fixture's own file has been
  // closed.
  ASSERT_EQ(OPEN_RW("/dev/full", &output_file.handle), 0);
  output_file.open = 0xFF;
  run_options.partial_strip = 0xFF;
  set_head(17);
  const std::string message = "Error writing to file: \r\n";
  for (int i = 0; i < 512; ++i) {  // 4 bytes a line fill the buffer exactly
    set_line("BYE");
    WRITE_STATEMENT();
  }
  // The buffer is exactly full here, and no write has been tried yet.
  EXPECT_EQ(fake_.out, "");
  set_line("BYE");
  WRITE_STATEMENT();  // neither its text nor its CR fits: two tries, one message
  EXPECT_EQ(fake_.out, message);
  // A further failure in the same run gives false again but no second message.
  EXPECT_FALSE(FLUSH_OUTPUT());
  EXPECT_EQ(fake_.out, message);
  reset_writer();
  // The handle is kept aside because the state reset below clears the output file's fields; the
  // device itself stays open.
  const int16_t full = output_file.handle;
  reset_compiler_state();  // a new run reports its own first failure
  output_file.handle = full;
  output_file.open = 0xFF;
  ASSERT_TRUE(PUT_OUTPUT(reinterpret_cast<const uint8_t*>("BYE\r"), 4));
  EXPECT_FALSE(FLUSH_OUTPUT());
  EXPECT_EQ(fake_.out, message + message);
  // The 4 bytes can never go out to this device, so they are dropped here.
  reset_writer();
}

TEST(WriterSteps, StripComment) {
  struct Case {
    const char* name;
    Bytes line;
    Bytes want;
  };
  // A quote, once open, hides ';' and blanks until it closes, even at the end of the line: \"A
  // \\\"B  \" keeps its two blanks. A backquote takes the next character with it, so the quote
  // after it does not close the string.
  for (const Case& c : {
           Case{"empty", "", ""},
           Case{"blanks only", "    ", ""},
           Case{"leading and trailing", "   A B   ", "A B"},
           Case{"comment at once", ";X", ""},
           Case{"comment in quotes", "A \";\" ; B", "A \";\""},
           Case{"backquoted quote", "\"`\";\" ;", "\"`\";\""},
           Case{"backquote at the end", "\"AB`", "\"AB`"},
           Case{"open string keeps trailing blanks", "A \"B  ", "A \"B  "},
           Case{"tabs are not blanks here", "\tA\t", "\tA\t"},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(apply(STRIP_COMMENT, c.line), c.want);
  }
}

TEST(WriterSteps, CollapseAndDropBlanks) {
  EXPECT_EQ(apply(COLLAPSE_BLANKS, "A   B  \"C   D\"  E"), "A B \"C   D\" E");
  EXPECT_EQ(apply(COLLAPSE_BLANKS, "\"A`\"  B\"  C"), "\"A`\"  B\" C");
  // The blanks around both commas outside the quotes go; those beside the comma inside stay.
  EXPECT_EQ(apply(DROP_OPERATOR_BLANKS, "A , \" , \" , B"), "A,\" , \",B");
  // One blank before a word has no operator beside it and stays, even at the start of the line.
  EXPECT_EQ(apply(DROP_OPERATOR_BLANKS, " A"), " A");
  EXPECT_EQ(apply(DROP_OPERATOR_BLANKS, "A  B"), "A B");  // a blank is an operator too
  EXPECT_EQ(apply(DROP_OPERATOR_BLANKS, "=  ="), "==");
}

// COMPACT_LINE against the steps it combines, run one after the other, on lines
// made of the characters the steps treat apart (blanks, quotes, backquotes, the
// comment, operators, word and other characters), short ones mostly, up to the
// full 256, and for each count of keyword words the catalogue has.
TEST(WriterSteps, CompactLineIsTheStepsInTurn) {
  // Blanks and quotes are repeated so that they are drawn more often, which makes runs of blanks
  // and open and closed strings common in short lines.
  const Bytes alphabet = "    \"\"`;=+-/*\\^&|~,()<>:.AZaz09_x\x7F\x80\xFF\t";
  // The fixed seed gives the same lines in every run, so a failure can be repeated.
  std::mt19937 random(21);
  const auto random_line = [&] {
    // One line in eight has any length from 0 to kLineChars; the others have at most 23
    // characters.
    const size_t length = random() % 8 == 0 ? random() % (kLineChars + 1) : random() % 24;
    Bytes line;
    for (size_t i = 0; i < length; ++i) line += alphabet[random() % alphabet.size()];
    return line;
  };
  for (unsigned words = 0; words <= 3; ++words) {
    // Looks for the first statement that has this many words, starting at 1 because code 0 is a
    // label. SHORTEN_KEYWORDS takes its count from this statement, while COMPACT_LINE is given the
    // same count as an argument.
    uint16_t code = 1;
    while (code < kStatementTableSize && kStatementCatalogue[code].words != words) ++code;
    ASSERT_LT(code, kStatementTableSize);
    set_head(code);
    // The first two lines are the full-length extremes, all blanks and a single word; the rest are
    // random.
    for (int i = 0; i < 20000; ++i) {
      const Bytes line = i == 0   ? Bytes(kLineChars, ' ')
                         : i == 1 ? Bytes(kLineChars, 'W')
                                  : random_line();
      set_line(line);
      uint16_t length = STRIP_COMMENT(static_cast<uint16_t>(line.size()));
      length = DROP_OPERATOR_BLANKS(COLLAPSE_BLANKS(length));
      if (words > 0) length = SHORTEN_KEYWORDS(length);
      const Bytes want(reinterpret_cast<const char*>(line_buffer.data()), length);
      // The steps have rewritten the buffer, so the line is set again before the one-pass version
      // runs on it.
      set_line(line);
      ASSERT_EQ(compacted(words), want) << "words " << words << ", line \"" << line << "\"";
    }
  }
}

TEST(WriterSteps, CompactLineEndsAtTheFirstNulOrTheLineRoom) {
  // The size of 12 is given because the text holds a NUL in the middle; what follows the NUL must
  // not reach the result.
  set_line(Bytes("A  =  B\0C  D", 12));
  EXPECT_EQ(compacted(), "A=B");
  line_buffer.fill('Q');  // no NUL at all: the text is the line's room
  EXPECT_EQ(compacted(), Bytes(kLineChars, 'Q'));
  set_line("\"A`");  // a backquote last pairs with nothing
  EXPECT_EQ(compacted(), "\"A`");
}

TEST(WriterSteps, TokenizeOperandsNeedsALeadingToken) {
  EXPECT_EQ(apply(TOKENIZE_OPERANDS, "ON OFF"), "ON OFF");
  // The two token bytes are stepped over and kept. N12 gives the byte for N1 and leaves the 2,
  // unlike an assigned N12, which is looked up in the variable table. The expected string is split
  // there so that the 2 is not read as part of the hex escape.
  EXPECT_EQ(apply(TOKENIZE_OPERANDS, "\x80\x01ON OFF \"ON\" N12"),
            "\x80\x01\xFF \xFE \"ON\" \xA3"
            "2");
  // A lead byte without its second byte is no whole token, and the text stays as it is.
  EXPECT_EQ(apply(TOKENIZE_OPERANDS, "\x80"), "\x80");
}

TEST(WriterSteps, LookupName) {
  struct Case {
    const char* name;
    std::span<const uint8_t> table;
    Bytes text;
    uint16_t position;
    int want_position;  // 0: not found
    int want_length;
  };
  // Numbers count down from the front of a table, so in the N table a name's position is 100 minus
  // its number: N12 is at 88, N1 at 99. S30 is not in its table, so the walk goes on to S3, at 30
  // - 3 = 27. TCONTRAST from position 2 ends at 11, exactly the text's length, which still counts
  // as within it.
  for (const Case& c : {
           Case{"N99 first", kNNameTable, "N99", 0, 1, 3},
           Case{"N0 last", kNNameTable, "N0", 0, 100, 2},
           Case{"N12 before N1", kNNameTable, "N12", 0, 88, 3},
           Case{"N1 when N1x", kNNameTable, "N1X", 0, 99, 2},
           Case{"lower case", kNNameTable, "n5", 0, 95, 2},
           Case{"not a name", kNNameTable, "N X", 0, 0, 0},
           Case{"S29 first", kSNameTable, "S29", 0, 1, 3},
           Case{"S0 last", kSNameTable, "S0", 0, 30, 2},
           Case{"S30 reads S3", kSNameTable, "S30", 0, 27, 2},
           Case{"V99", kVNameTable, "V99", 0, 1, 3},
           Case{"at a position", kOperandKeywordTable, "X TCONTRAST", 2, 10, 9},
           Case{"TEXT stops at 6", kOperandKeywordTable, "TEXT", 0, 6, 4},
           Case{"ERRO last", kOperandKeywordTable, "ERRO", 0, 121, 4},
           Case{"XOR with a blank", kOperandKeywordTable, "XOR ", 0, 91, 4},
           Case{"XOR at the end", kOperandKeywordTable, "XOR", 0, 115, 3},
           Case{"past the text", kOperandKeywordTable, "ERR", 0, 0, 0},
       }) {
    SCOPED_TRACE(c.name);
    set_line(c.text);
    // Starts at zero, so the checks below also show that a miss leaves the result untouched.
    NameMatch found{0, 0};
    const bool ok = LOOKUP_NAME(c.table, c.position, static_cast<uint16_t>(c.text.size()), &found);
    EXPECT_EQ(ok, c.want_position != 0);
    EXPECT_EQ(found.position, c.want_position);
    EXPECT_EQ(found.length, c.want_length);
  }
}

// The index walk against the plain one: at every position of lines made of the
// keywords' own characters, both cases, with the line ending early or late.
TEST(WriterSteps, OperandKeywordIndexFindsWhatTheTableWalkFinds) {
  const Bytes alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgilmnoprstuvxyz0123456789  \"";
  std::mt19937 random(21);
  for (int i = 0; i < 4000; ++i) {
    Bytes line;
    const size_t size = random() % 16;
    for (size_t k = 0; k < size; ++k) line += alphabet[random() % alphabet.size()];
    set_line(line);
    // Goes one past the text, so the closing NUL counts as part of the line too, and positions at
    // or beyond the given length are tried as well.
    for (uint16_t length = 0; length <= line.size() + 1; ++length) {
      for (uint16_t position = 0; position <= line.size(); ++position) {
        NameMatch want{0, 0};
        NameMatch got{0, 0};
        const bool found = LOOKUP_NAME(kOperandKeywordTable, position, length, &want);
        // Both walks must agree on found or not, and then on position and length; after a miss
        // both results are still zero.
        ASSERT_EQ(LOOKUP_OPERAND_KEYWORD(position, length, &got), found)
            << "\"" << line << "\" at " << position << ", length " << length;
        EXPECT_EQ(got.position, want.position);
        EXPECT_EQ(got.length, want.length);
      }
    }
  }
}

// Every line of up to three characters that matter to a variable name, cut at
// every length, in each of the three tables.
TEST(WriterSteps, VariableNamesReadOffFindWhatTheTableWalkFinds) {
  struct Table {
    uint8_t letter;
    uint8_t count;
    std::span<const uint8_t> names;
  };
  // Holds the three letters in both cases, all digits, and a foreign letter and a blank to end a
  // name. Three characters are enough, as the longest names, such as N99, have three.
  const Bytes alphabet = "NSVnsvX0123456789A ";
  for (const Table& t : {Table{'N', kNNames, kNNameTable}, Table{'S', kSNames, kSNameTable},
                         Table{'V', kVNames, kVNameTable}}) {
    SCOPED_TRACE(t.letter);
    for (char a : alphabet) {
      for (char b : alphabet) {
        for (char c : alphabet) {
          set_line(Bytes{a, b, c});
          for (uint16_t length = 0; length <= 3; ++length) {
            NameMatch want{0, 0};
            NameMatch got{0, 0};
            const bool found = LOOKUP_NAME(t.names, 0, length, &want);
            // Numbers past a table's end matter here: S30 must read as S3, with the 0 left over,
            // just as the walk finds it.
            ASSERT_EQ(LOOKUP_VARIABLE(t.letter, t.count, length, &got), found)
                << Bytes{a, b, c} << ", length " << length;
            EXPECT_EQ(got.position, want.position);
            EXPECT_EQ(got.length, want.length);
          }
        }
      }
    }
  }
}

TEST(WriterSteps, TokenAtAFullLineStaysInTheBuffer) {
  // SET sub-code 0 replaces nothing: the token makes the text 2 longer.
  reset_compiler_state();
  set_head(141, 0);
  const Bytes line(kLineChars, 'Q');
  const Bytes result = apply(TOKENIZE_STATEMENT, line);
  // The second byte is 256 - 0, which wraps to 0 in a byte. The two token bytes push the last two
  // characters out, so the text stays at kLineChars.
  EXPECT_EQ(result, Bytes("\xFF\x00", 2) + Bytes(kLineChars - 2, 'Q'));
  set_head(1000);
  EXPECT_EQ(apply(TOKENIZE_STATEMENT, "N5"), "\xFC\xA1");
  set_head(17);
  // With no text to replace, the result is the token alone.
  EXPECT_EQ(apply(TOKENIZE_STATEMENT, ""), "\xFE\xEF");
}

TEST(WriterTables, Shapes) {
  struct Case {
    const char* name;
    std::span<const uint8_t> table;
    size_t names;
  };
  for (const Case& c :
       {Case{"N", kNNameTable, kNNames}, Case{"V", kVNameTable, kVNames},
        Case{"S", kSNameTable, kSNames}, Case{"operand", kOperandKeywordTable, kOperandKeywords}}) {
    SCOPED_TRACE(c.name);
    size_t at = 0;
    size_t names = 0;
    while (at < c.table.size()) {
      // Steps over the count byte and the characters it counts.
      at += 1 + c.table[at];
      ++names;
    }
    // A wrong count byte would throw the walk off, so that it runs past the end or finds another
    // number of names.
    EXPECT_EQ(at, c.table.size());
    EXPECT_EQ(names, c.names);
  }
}

// The two columns of the catalogue that the writer reads: every entry has the values its
// keyword gives, but for the ones listed here with theirs, so that a changed entry is
// always deliberate and a new ordinary statement needs nothing here.
TEST(WriterTables, CatalogueColumnsTheWriterReads) {
  struct Odd {
    const char* name;
    uint8_t words;
    uint8_t replaced;
  };
  // Each row gives the words to cut and the characters the token replaces. ON has 3 and 3: three
  // words, and its two letters plus the blank.
  static constexpr Odd kOddStatements[] = {
      {"kCuro", 0, 4}, {"kDwin", 1, 4}, {"kElse", 0, 4}, {"kFclo", 0, 4}, {"kFget", 0, 4},
      {"kFope", 0, 4}, {"kFput", 0, 4}, {"kFres", 0, 4}, {"kFsav", 0, 4}, {"kLoad", 2, 5},
      {"kLog", 2, 4},  {"kOn", 3, 3},   {"kOver", 1, 4}, {"kSet", 2, 4},  {"kStor", 2, 5},
      {"kSusp", 2, 5}, {"kHelp", 0, 4},
  };
  // SET 25 has 7 replaced characters: four for \"SET \", two for the digits and one for the blank.
  static constexpr Odd kOddSetOptions[] = {
      {"kSet25", 0, 7},   {"kSet43", 0, 7},   {"kSetAcce", 3, 9}, {"kSetAsci", 3, 9},
      {"kSetCr", 3, 7},   {"kSetCrI", 3, 9},  {"kSetDial", 3, 9}, {"kSetDupl", 3, 9},
      {"kSetEnq", 3, 8},  {"kSetKerm", 3, 9}, {"kSetPari", 3, 9}, {"kSetPort", 3, 9},
      {"kSetRmod", 3, 9}, {"kSetSwri", 3, 9}, {"kSetZmod", 3, 9},
  };
  const auto odd = [](std::span<const Odd> list, const char* name) -> const Odd* {
    for (const Odd& entry : list) {
      if (std::strcmp(entry.name, name) == 0) return &entry;
    }
    return nullptr;
  };
  // Keywords are cut to 4 letters before the token replaces them, so a longer keyword counts as 4
  // and BYE as 3.
  const auto letters = [](const char* keyword) {
    return static_cast<uint8_t>(std::min<size_t>(std::strlen(keyword), 4));
  };
  size_t odd_seen = 0;
  for (const StatementFacts& facts : kStatementCatalogue) {
    SCOPED_TRACE(facts.name);
    // Statements with a code past the table, or without a keyword, get no token, so both columns
    // are expected to be 0.
    const bool tokened = facts.code < kStatementTableSize && facts.keyword[0] != '\0';
    // The extra 1 is the blank after the keyword: MESS gives 4 + 1 = 5, BYE gives 3 + 1 = 4.
    Odd want{facts.name, static_cast<uint8_t>(tokened && facts.skips_rest ? 1 : 0),
             static_cast<uint8_t>(tokened ? letters(facts.keyword) + 1 : 0)};
    if (const Odd* listed = odd(kOddStatements, facts.name)) {
      want = *listed;
      ++odd_seen;
    }
    EXPECT_EQ(facts.words, want.words);
    EXPECT_EQ(facts.replaced, want.replaced);
  }
  for (const SetOptionFacts& facts : kSetOptionCatalogue) {
    SCOPED_TRACE(facts.name);
    // An ordinary option cuts two words, SET and its own name, and replaces 4 + 4 + 1 = 9
    // characters, as in \"SET ALAR \".
    Odd want{facts.name, 2, static_cast<uint8_t>(std::strlen("SET ") + letters(facts.keyword) + 1)};
    if (const Odd* listed = odd(kOddSetOptions, facts.name)) {
      want = *listed;
      ++odd_seen;
    }
    EXPECT_EQ(facts.words, want.words);
    EXPECT_EQ(facts.replaced, want.replaced);
  }
  // Without this count, a misspelt or removed name in the two lists would match nothing and go
  // unnoticed.
  EXPECT_EQ(odd_seen, std::size(kOddStatements) + std::size(kOddSetOptions))
      << "every listed entry is in the catalogue";
}

}  // namespace
