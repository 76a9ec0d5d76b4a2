// CRTKBD: where console output goes, and line editing through the fake keyboard.
#include "library/crtkbd.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "library/dos.h"
#include "library/host_fake.h"

namespace {

// The escape sequences a terminal sends for the arrow keys; the fake host turns them into the
// extended keys that KB_READ tests by scan code.
constexpr const char* kLeft = "\x1b[D";
constexpr const char* kRight = "\x1b[C";

class Keyboard : public ::testing::Test {
 protected:
  // Reads one line of a buffer of size bytes; gives the line, or "-1".
  std::string read_line(int16_t size = 81) {
    // Larger than the sizes passed here and filled with '#', so a byte stored at area[size] or
    // just beyond shows up.
    std::array<uint8_t, 300> area{};
    area.fill('#');
    const int16_t length = KB_READ(area.data(), size);
    // Must come before the check at area[size], because a refused size may be negative.
    if (length < 0) {
      return std::to_string(length);
    }
    EXPECT_LE(length, size);
    EXPECT_EQ(area[static_cast<size_t>(size)], '#') << "written past the buffer";
    return std::string(reinterpret_cast<const char*>(area.data()), static_cast<size_t>(length));
  }

  // Declared before use_, which refers to it, so it is built first and destroyed last.
  FakeHost fake_;
  ScopedHost use_{fake_};
};

TEST_F(Keyboard, EditsALine) {
  struct Case {
    const char* name;
    std::string keys;
    const char* line;
    const char* screen;
  };
  // A rub-out appears as backspace, blank, backspace: after "AB" the cursor is at column 2, moves
  // to 1, is blanked and moves back, giving "AB\b \b".
  const Case cases[] = {
      {"Enter first", "\r", "\r\n", "\r\n"},
      {"typed", "dir\r", "dir\r\n", "dir\r\n"},
      {"Backspace rubs out", "AB\bC\r", "AC\r\n", "AB\b \bC\r\n"},
      {"DEL is Backspace", "AB\x7f\r", "A\r\n", "AB\b \b\r\n"},
      {"Backspace first does nothing", "\b\bX\r", "X\r\n", "X\r\n"},
      {"Left rubs out", std::string("AB") + kLeft + "C\r", "AC\r\n", "AB\b \bC\r\n"},
      {"Left first does nothing", std::string(kLeft) + "Q\r", "Q\r\n", "Q\r\n"},
      {"Right is a blank", std::string("A") + kRight + "B\r", "A B\r\n", "A B\r\n"},
      {"other extended keys are ignored", "A\x1b[AB\x1b[3~\x1bOH\x1b[1;5DC\r", "ABC\r\n",
       "ABC\r\n"},
      {"Alt and a key is ignored, as a terminal sends it", "A\x1bxB\r", "AB\r\n", "AB\r\n"},
      {"LF is Enter", "ok\n", "ok\r\n", "ok\r\n"},
      {"keys used up are Enter", "abc", "abc\r\n", "abc\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fake per case hides the fixture's, so keys and screen text can't carry over to the
    // next case.
    FakeHost fake;
    fake.keys = c.keys;
    ScopedHost use(fake);
    EXPECT_EQ(read_line(), c.line);
    EXPECT_EQ(fake.screen, c.screen);
    // Echo goes through the BIOS screen, so DOS output stays empty.
    EXPECT_EQ(fake.out, "");
  }
}

// Size 81 less CR LF leaves room for 79 characters. In the last case Backspace brings 79 down to
// 78, y fills the line again and z is dropped.
TEST_F(Keyboard, FullLineTakesOnlyBackspaceAndEnter) {
  const std::string x79(79, 'x');
  struct Case {
    const char* name;
    std::string keys;
    std::string line;
  };
  const Case cases[] = {
      {"the 80th character is ignored", std::string(80, 'x') + "\r", x79 + "\r\n"},
      {"arrows are ignored when full", x79 + kRight + kLeft + "\r", x79 + "\r\n"},
      {"Backspace still works", x79 + "\byz\r", std::string(78, 'x') + "y\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost fake;
    fake.keys = c.keys;
    ScopedHost use(fake);
    const std::string got = read_line(81);
    EXPECT_EQ(got, c.line);
  }
  // The loop's hosts are gone, so this read uses the fixture's fake again.
  fake_.keys = "x\r";
  EXPECT_EQ(read_line(81).size(), 3U);
}

// Sizes of 2 or less return before any key is read, so "ab\r" is still whole for the read with
// size 3, which has room for one character.
TEST_F(Keyboard, SmallBuffers) {
  fake_.keys = "ab\r";
  EXPECT_EQ(read_line(2), "-1");
  EXPECT_EQ(read_line(0), "-1");
  EXPECT_EQ(read_line(-5), "-1");
  EXPECT_EQ(fake_.screen, "");
  EXPECT_EQ(read_line(3), "a\r\n") << "one place: the b is ignored, and no key was lost before";
}

// The LF after a CR is swallowed, but two CRs in a row are two Enters, hence the empty third line.
TEST_F(Keyboard, CrLfIsOneEnter) {
  fake_.keys = "one\r\ntwo\r\rthree";
  EXPECT_EQ(read_line(), "one\r\n");
  EXPECT_EQ(read_line(), "two\r\n");
  EXPECT_EQ(read_line(), "\r\n");
  EXPECT_EQ(read_line(), "three\r\n");
  EXPECT_EQ(read_line(), "\r\n");
}

TEST_F(Keyboard, PollNeverWaits) {
  fake_.keys = "q";
  Key key{};
  ASSERT_TRUE(KB_POLL(&key));
  EXPECT_EQ(key.ascii, 'q');
  ASSERT_TRUE(KB_POLL(&key));
  EXPECT_EQ(key.ascii, 13) << "keys used up are Enter";
}

TEST(Console, OutputChannels) {
  FakeHost fake;
  ScopedHost use(fake);
  DOS_STRING_OUT("to stdout\r\n$not this");
  // DOS drops the 0xFF, leaving "C:X"; the length of -1 below writes nothing.
  const uint8_t direct[] = {'C', ':', 0xFF, 'X'};
  DOS_STRDISP_CNT(direct, 4);
  DOS_STRDISP_CNT(direct, -1);
  DOS_CONSOLE_IO(0xFF);
  DOS_CHAR_OUT('!');
  STRDISP("Input file:  $");
  STRDISP_CNT(reinterpret_cast<const uint8_t*>("ab"), 2);
  CHDISP('\r');
  EXPECT_EQ(fake.out, "to stdout\r\nC:X!");
  EXPECT_EQ(fake.screen, "Input file:  ab\r");
}

TEST(Console, CursorFollowsTheScreen) {
  FakeHost fake;
  ScopedHost use(fake);
  STRDISP("abc$");
  // Start values that differ from the expected ones prove that both are written.
  uint8_t row = 9;
  uint8_t column = 9;
  GET_CURSOR_POS(&row, &column);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 3);
  // One column left in the same row reaches the screen as a single backspace.
  SET_CURSOR_POS(0, 2);
  EXPECT_EQ(fake.screen, "abc\b");
  STRDISP("\r\n$");
  GET_CURSOR_POS(&row, &column);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 0);
  SET_CURSOR_POS(5, 7);  // another row: recorded, nothing written
  GET_CURSOR_POS(&row, &column);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(column, 7);
  EXPECT_EQ(fake.screen, "abc\b\r\n");
}

}  // namespace
