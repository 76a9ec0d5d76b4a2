// DISC: name expansion, the file handle services and their error codes on real
// files in a scratch folder, and the DOS error texts.
#include "library/disc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "library/dos.h"
#include "library/host_fake.h"
#include "library/test_scratch.h"

namespace {

// The scratch folder as DOS shows it: no leading '\', '\' between components.
std::string dos_directory(const std::string& host_path) {
  // Dropping the first character assumes an absolute host path: "/tmp/a" becomes "tmp\a", and the
  // root "/" becomes an empty string.
  std::string dir = host_path.substr(1);
  for (char& ch : dir) {
    if (ch == '/') {
      ch = '\\';
    }
  }
  return dir;
}

// Expands into an area two bytes longer than the buffer size and prefilled with '#', so a write
// just past the end changes the guard byte at kExpandedNameSize. The text is returned up to its
// NUL, so the expansion has to terminate it.
std::string expand(const char* source) {
  std::array<char, kExpandedNameSize + 2> area{};
  area.fill('#');
  FNAME_EXPAND(source, area.data());
  EXPECT_EQ(area[kExpandedNameSize], '#') << "written past the 82-byte buffer";
  return area.data();
}

// Gives each test a new scratch folder and a fake host of its own. Member order matters: members
// are built top to bottom and destroyed in reverse.
class Disc : public ::testing::Test {
 protected:
  ScratchDir scratch_;
  FakeHost fake_;
  // Declared after fake_, so it is destroyed first and the previous host is back in place before
  // fake_ goes away.
  ScopedHost use_{fake_};
  // Reads scratch_, so it must stay below it.
  const std::string dir_ = dos_directory(scratch_.path());
};

// Relative names gain the current directory, absolute ones only a drive, and the letter case of
// the input is kept. A blank or a byte outside printable ASCII ends the name: "NAME\tTAB" expands
// as NAME. Drive D has no current directory to insert, so "D:SUB\X" becomes "D:\SUB\X".
TEST_F(Disc, ExpandsNames) {
  struct Case {
    const char* source;
    std::string want;
  };
  const Case cases[] = {
      {"PROG.SCR", "C:\\" + dir_ + "\\PROG.SCR"},
      {"   prog.scr  rest of line", "C:\\" + dir_ + "\\prog.scr"},
      {"\\TMP\\X", "C:\\TMP\\X"},
      {"C:", "C:\\" + dir_ + "\\"},
      {"", "C:\\" + dir_ + "\\"},
      {"c:sub\\x.cmd", "c:\\" + dir_ + "\\sub\\x.cmd"},
      {"c:\\abs", "c:\\abs"},
      {"D:SUB\\X", "D:\\SUB\\X"},
      {"d:", "d:\\"},
      {"..\\up", "C:\\" + dir_ + "\\..\\up"},
      {"AB\x80"
       "CD",
       "C:\\" + dir_ + "\\AB"},
      {"NAME\tTAB", "C:\\" + dir_ + "\\NAME"},
      {"\x01\\X", "C:\\"},  // absolute past the control byte; the name stops at it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(expand(c.source), c.want);
  }
}

// In the root the current directory is empty, so the expansion must not put a second '\' after the
// drive: "X.CMD" gives "C:\X.CMD", not "C:\\X.CMD".
TEST_F(Disc, ExpandsInTheRoot) {
  std::filesystem::current_path("/");
  EXPECT_EQ(expand("X.CMD"), "C:\\X.CMD");
  EXPECT_EQ(expand("C:"), "C:\\");
  EXPECT_EQ(expand("c:y"), "c:\\y");
}

// With 120 characters the name is too long whatever the length of the scratch path, so the cut is
// reached on every machine. The relative form checks the cut after a directory, the absolute form
// the cut directly after the drive.
TEST_F(Disc, CutsExpandedNamesAt81Characters) {
  const std::string long_name(120, 'n');
  const std::string got = expand(long_name.c_str());
  ASSERT_EQ(got.size(), kExpandedNameChars);
  EXPECT_EQ(got, ("C:\\" + dir_ + "\\" + long_name).substr(0, kExpandedNameChars));

  // This array has exactly the promised size, with no spare bytes. "C:\" and 78 letters take
  // places 0 to 80, and the NUL must replace the '#' in place 81.
  std::array<char, kExpandedNameSize> exact{};
  exact.fill('#');
  FNAME_EXPAND(("\\" + long_name).c_str(), exact.data());
  EXPECT_EQ(exact[kExpandedNameChars], '\0');
  EXPECT_EQ(std::string(exact.data()), "C:\\" + long_name.substr(0, kExpandedNameChars - 3));
}

// Whether a name got into its expansion whole, on both sides of the 81 characters
// and of the bytes a name cannot carry.
TEST_F(Disc, TellsWhetherTheWholeNameWasExpanded) {
  // 81 - 3 = 78 letters. The '\' put before them in the cases is the one in "C:\", so the
  // expansion is exactly 81 characters and still whole; the added 'g' makes it 82 and the answer
  // false.
  const std::string fills = std::string(kExpandedNameChars - 3, 'f');  // after "C:\\"
  struct Case {
    std::string source;
    bool whole;
  };
  const Case cases[] = {
      {"PROG.SCR", true},
      {"PROG.SCR   ", true},  // the name field's blanks end it
      {"\\" + fills, true},
      {"\\" + fills + " rest", true},
      {"\\" + fills + "g", false},
      {"r\xc3\xa9sum\xc3\xa9.SCR", false},
      {"A\tB", false},
      {"A\x1b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::array<char, kExpandedNameSize> area{};
    EXPECT_EQ(fname_expand_whole(c.source.c_str(), area.data()), c.whole);
  }
}

// Asking for the size must not move the file position, or a caller's next read would start in the
// wrong place. The file is written as data.bin and opened as DATA.BIN, so the name is also found
// regardless of case.
TEST_F(Disc, SizeKeepsThePosition) {
  ScratchDir::write("data.bin", std::string(1000, 'd'));
  int16_t handle = -1;
  ASSERT_EQ(OPEN_RW("DATA.BIN", &handle), 0);
  uint32_t position = 0;
  ASSERT_EQ(POSITION(handle, 100, &position), 0);
  EXPECT_EQ(position, 100U);
  uint32_t size = 0;
  ASSERT_EQ(FILE_SIZE(handle, &size), 0);
  EXPECT_EQ(size, 1000U);
  ASSERT_EQ(WHERE(handle, &position), 0);
  EXPECT_EQ(position, 100U);
  // kEndOfFile as the offset moves to the end instead of to a fixed place, so the position
  // reported is the file's length, 1000.
  ASSERT_EQ(POSITION(handle, kEndOfFile, &position), 0);
  EXPECT_EQ(position, 1000U);
  EXPECT_EQ(CLOSE(handle), 0);
  EXPECT_EQ(FILE_SIZE(handle, &size), kBadHandle);  // closed now
}

// Reaching the end is not an error: asking for 8 bytes of a 3-byte file gives code 0 and a count
// of 3, and the next read gives code 0 and a count of 0. Callers must look at the count.
TEST_F(Disc, ReadsToTheEndOfTheFile) {
  ScratchDir::write("abc.txt", "abc");
  int16_t handle = -1;
  ASSERT_EQ(OPEN_RO("abc.txt", &handle), 0);
  std::array<char, 8> buffer{};
  // Starts at a value no read here can give, so the check fails if READ leaves the count unset.
  uint16_t got = 99;
  ASSERT_EQ(READ(handle, buffer.data(), 8, &got), 0);
  EXPECT_EQ(got, 3);
  EXPECT_EQ(std::string(buffer.data(), got), "abc");
  ASSERT_EQ(READ(handle, buffer.data(), 8, &got), 0);
  EXPECT_EQ(got, 0);
  uint16_t written = 0;
  EXPECT_EQ(WRITE(handle, "x", 1, &written), 5) << "read-only handle";
  EXPECT_EQ(CLOSE(handle), 0);
  // Access code 1 opens for writing only; the handle is valid, so the read fails with 5 (access
  // denied) and not with kBadHandle.
  ASSERT_EQ(DOS_OPEN_HANDLE("abc.txt", 1, &handle), 0);
  EXPECT_EQ(READ(handle, buffer.data(), 8, &got), 5) << "write-only handle";
  EXPECT_EQ(READ(30000, buffer.data(), 8, &got), kBadHandle);
  EXPECT_EQ(CLOSE(handle), 0);
}

TEST_F(Disc, CreateEmptiesAndWrites) {
  ScratchDir::write("OUT.SCR", "old contents");
  int16_t handle = -1;
  ASSERT_EQ(CREATE("out.scr", 0, &handle), 0);  // the existing file, found by case
  uint16_t written = 0;
  ASSERT_EQ(WRITE(handle, "new", 3, &written), 0);
  EXPECT_EQ(written, 3);
  EXPECT_EQ(CLOSE(handle), 0);
  EXPECT_EQ(ScratchDir::read("OUT.SCR"), "new");
  // The new contents went into OUT.SCR under its old spelling; a second file differing only in
  // case would mean the lookup had been skipped.
  EXPECT_FALSE(std::filesystem::exists("out.scr"));
  EXPECT_EQ(DELETE("Out.Scr"), 0);
  EXPECT_FALSE(std::filesystem::exists("OUT.SCR"));
  // The file is already gone, so the code is 2, file not found.
  EXPECT_EQ(DELETE("Out.Scr"), 2);
}

// A write that takes fewer bytes than asked must become kShortWrite, with the count still telling
// how many were taken. The device /dev/full refuses every write, which gives the count 0.
TEST_F(Disc, ShortWriteFailsWith14) {
  int16_t handle = -1;
  ASSERT_EQ(OPEN_RW("\\DEV\\FULL", &handle), 0);
  std::array<char, 2048> block{};
  uint16_t written = 99;
  EXPECT_EQ(WRITE(handle, block.data(), 2048, &written), kShortWrite);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(CLOSE(handle), 0);

  // A disc with room for 1000 bytes, through the seam.
  fake_.write_fault = [](int16_t, const void*, uint16_t, uint16_t* done) {
    *done = 1000;
    // A result of 0 makes the fake host return at once without touching the real file, so only the
    // count of 1000 shows that the disc is full. An empty optional would let the real write run.
    return std::optional<DosError>(0);
  };
  ASSERT_EQ(CREATE("part.bin", 0, &handle), 0);
  EXPECT_EQ(WRITE(handle, block.data(), 2048, &written), kShortWrite);
  EXPECT_EQ(written, 1000);
  EXPECT_EQ(CLOSE(handle), 0);
}

TEST_F(Disc, CloseOfNoHandle) {
  // Negative handles, down to the lowest 16-bit value, must be refused like an unopened one.
  EXPECT_EQ(CLOSE(-1), kBadHandle);
  EXPECT_EQ(CLOSE(-32768), kBadHandle);
  EXPECT_EQ(CLOSE(30000), kBadHandle);  // not open
}

TEST_F(Disc, ErrorCodes) {
  std::filesystem::create_directory("sub");
  ScratchDir::write("plain", "x");
  struct Case {
    const char* name;
    DosError err;
  };
  int16_t handle = -1;
  // Code 2 means only the last component is missing; 3 means the way to it fails, through a
  // missing folder, a plain file used as a folder or an absent drive; 5 is a directory opened as a
  // file, with or without a trailing '\'.
  for (const Case& c : {Case{"missing.txt", 2}, Case{"nodir\\x.txt", 3}, Case{"plain\\x.txt", 3},
                        Case{"D:\\x.txt", 3}, Case{"sub", 5}, Case{"SUB\\", 5}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OPEN_RO(c.name, &handle), c.err);
    EXPECT_EQ(OPEN_RW(c.name, &handle), c.err);
  }
  EXPECT_EQ(handle, -1) << "a failed open leaves the handle alone";
  EXPECT_EQ(CREATE("nodir\\new.txt", 0, &handle), 3);
  EXPECT_EQ(CREATE("sub", 0, &handle), 5);
  EXPECT_EQ(CREATE("E:new.txt", 0, &handle), 3);
  EXPECT_EQ(DELETE("sub"), 5);
  EXPECT_EQ(DOS_OPEN_HANDLE("plain", 3, &handle), 12);  // no such access code
}

// A file without a write bit is read-only for every user, root included.
TEST_F(Disc, ReadOnlyFileRefusesReadWrite) {
  ScratchDir::write("locked.txt", "x");
  ::chmod("locked.txt", 0444);
  int16_t handle = -1;
  // The kernel lets root open a 0444 file for writing, so a refusal for every user has to come
  // from the mode bits and not from a failed open.
  EXPECT_EQ(OPEN_RW("LOCKED.TXT", &handle), 5);
  ASSERT_EQ(OPEN_RO("LOCKED.TXT", &handle), 0);
  EXPECT_EQ(CLOSE(handle), 0);
}

// The size counts the NUL: size 5 leaves "File" and size 1 an empty string. Codes without a text
// are shown as four hexadecimal digits of the 16-bit value, so 300 gives 012C and -1 gives FFFF.
// The two routines have separate tables: code 14 has a text in one and none in the other.
TEST(DiscTexts, ErrorTexts) {
  struct Case {
    int16_t code;
    uint16_t size;
    bool fatal;
    const char* want;
  };
  const Case cases[] = {
      {1, 60, false, "Invalid function number (from INT 21H)"},
      {2, 5, false, "File"},
      {2, 2, false, "F"},
      {2, 1, false, ""},
      {6, 60, false, "Invalid Handle"},
      {14, 60, false, "Short write.  Disc full?"},
      {18, 60, false, "No more files"},
      {19, 60, false, "Error 0013 returned"},
      {0, 60, false, "Error 0000 returned"},
      {-1, 60, false, "Error FFFF returned"},
      {300, 11, false, "Error 012C"},
      {1, 60, true, "Attempt to write on write protected diskette"},
      {13, 60, true, "General failure"},
      {14, 60, true, "Fatal error 000E returned"},
      {0, 60, true, "Fatal error 0000 returned"},
      {-2, 7, true, "Fatal "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.fatal ? " fatal" : "") + " in " +
                 std::to_string(c.size));
    // One byte more than the routine is told about; it must still be '#' afterwards.
    std::string area(c.size + 1, '#');
    (c.fatal ? FATAL_TEXT : ERROR_TEXT)(c.code, area.data(), c.size);
    EXPECT_EQ(std::string(area.c_str()), c.want);
    EXPECT_EQ(area.back(), '#');
  }
}

TEST(DiscTexts, MessagesGoToTheScreen) {
  FakeHost fake;
  ScopedHost use(fake);
  ERROR_MSG(0);
  ERROR_MSG(-1);
  ERROR_MSG(2);
  FATAL_MSG(14);
  // The messages run together because no line end is added; the caller has to supply it.
  EXPECT_EQ(fake.screen,
            "Error 0000 returnedError FFFF returnedFile not foundFatal error 000E returned");
  // Nothing may reach standard output, where it would mix with a program's redirected data.
  EXPECT_EQ(fake.out, "");
}

TEST(DiscTexts, LengthOfText) {
  // The NUL is not counted.
  EXPECT_EQ(LEN_ASCIIZ(""), 0);
  EXPECT_EQ(LEN_ASCIIZ("C:\\X"), 4);
}

}  // namespace
