// The POSIX host's drive, current directory and DOS names: the current directory
// in DOS form, case-insensitive lookup, created names, and a current directory
// too long for DOS.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <string>

#include "library/disc.h"
#include "library/dos.h"
#include "library/host_posix.h"
#include "library/test_scratch.h"
#include "library/utility.h"

namespace {

TEST(PosixHost, CurrentDrive) {
  PosixHost host;
  EXPECT_EQ(host.current_drive(), 2);
  ScopedHost use(host);
  EXPECT_EQ(DOS_GETDFTDR(), 2);
}

TEST(PosixHost, CurrentDirectory) {
  ScratchDir scratch;
  PosixHost host;
  std::array<char, 64> dir{};
  for (const int drive : {1, 2, 4, 26}) {
    SCOPED_TRACE(drive);
    EXPECT_EQ(host.current_directory(static_cast<uint8_t>(drive), dir.data()), 15);
  }
  std::string want = scratch.path().substr(1);
  for (char& ch : want) {
    ch = ch == '/' ? '\\' : ch;
  }
  for (const int drive : {0, 3}) {
    SCOPED_TRACE(drive);
    ASSERT_EQ(host.current_directory(static_cast<uint8_t>(drive), dir.data()), 0);
    EXPECT_EQ(std::string(dir.data()), want);
  }
  std::filesystem::create_directories("Deeper/" + std::string(80, 'd'));
  std::filesystem::current_path("Deeper/" + std::string(80, 'd'));
  ASSERT_EQ(host.current_directory(0, dir.data()), 0);
  EXPECT_EQ(std::string(dir.data()),
            (want + "\\Deeper\\" + std::string(80, 'd')).substr(0, 62) + '\x01');
  std::filesystem::current_path("/");
  ASSERT_EQ(host.current_directory(0, dir.data()), 0);
  EXPECT_EQ(std::string(dir.data()), "");
}

class Names : public ::testing::Test {
 protected:
  // The host file an open of name reaches, by its contents; or the DOS error.
  std::string open_contents(const char* name) {
    int16_t handle = -1;
    if (DosError err = OPEN_RO(name, &handle)) {
      return "error " + std::to_string(err);
    }
    std::array<char, 64> buffer{};
    uint16_t got = 0;
    EXPECT_EQ(READ(handle, buffer.data(), 64, &got), 0);
    EXPECT_EQ(CLOSE(handle), 0);
    return std::string(buffer.data(), got);
  }

  ScratchDir scratch_;
  PosixHost host_;
  ScopedHost use_{host_};
};

TEST_F(Names, MatchCaseInsensitively) {
  std::filesystem::create_directories("Sub/Inner");
  ScratchDir::write("Sub/Inner/Data.Bin", "data");
  ScratchDir::write("readme.txt", "readme");
  ScratchDir::write("abc", "lower");
  ScratchDir::write("ABC", "upper");
  ScratchDir::write("aBc", "mixed");
  std::string absolute = "C:" + scratch_.path() + "/SUB/INNER/DATA.BIN";
  for (char& ch : absolute) {
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  struct Case {
    std::string name;
    const char* want;
  };
  const Case cases[] = {
      {"README.TXT", "readme"},
      {"ReadMe.Txt", "readme"},
      {"SUB\\INNER\\DATA.BIN", "data"},
      {"sub/inner/data.bin", "data"},
      {"c:sub\\\\inner\\data.bin", "data"},
      {".\\SUB\\..\\sub\\INNER\\.\\DATA.BIN", "data"},
      {absolute, "data"},
      {"abc", "lower"},  // an exact name comes first
      {"aBc", "mixed"},
      {"Abc", "upper"},  // else the first in byte order
      {"README.TX", "error 2"},
      {"SUB\\NOPE\\DATA.BIN", "error 3"},
      {"A:README.TXT", "error 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(open_contents(c.name.c_str()), c.want);
  }
}

TEST_F(Names, CreatedNamesKeepTheirCase) {
  std::filesystem::create_directory("out");
  int16_t handle = -1;
  ASSERT_EQ(CREATE("OUT\\New.Scr", 0, &handle), 0);
  EXPECT_EQ(CLOSE(handle), 0);
  EXPECT_TRUE(std::filesystem::exists("out/New.Scr"));
  ASSERT_EQ(CREATE("out\\NEW.SCR", 0, &handle), 0);  // the same file again
  EXPECT_EQ(CLOSE(handle), 0);
  EXPECT_FALSE(std::filesystem::exists("out/NEW.SCR"));

  const mode_t old_mask = ::umask(027);
  ASSERT_EQ(CREATE("masked", 0, &handle), 0);
  ::umask(old_mask);
  EXPECT_EQ(CLOSE(handle), 0);
  struct stat info {};
  ASSERT_EQ(::stat("masked", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640U);
}

}  // namespace

// A current directory longer than DOS can hold is not cut to an ancestor: a relative
// name there fails to open, and a create makes nothing, where a cut at a separator
// would have reached the ancestor's file of the same name.
TEST(PosixHost, TooLongCurrentDirectoryNamesNothing) {
  ScratchDir scratch;
  PosixHost host;
  ScopedHost use(host);
  // Pad the first component so that the 63-character cut falls on a separator.
  const size_t base = scratch.path().size() - 1;  // without the leading '/'
  ASSERT_LT(base + 2, 62u);
  const std::string first(62 - base - 1, 'a');
  const std::string deep = first + "/" + std::string(20, 'b');
  std::filesystem::create_directories(deep);
  ScratchDir::write(first + "/X.TXT", "ancestor's file");
  std::filesystem::current_path(deep);
  std::array<char, kExpandedNameSize> name{};
  FNAME_EXPAND("X.TXT", name.data());
  int16_t handle = -1;
  EXPECT_EQ(OPEN_RO(name.data(), &handle), 3);
  EXPECT_EQ(CREATE(name.data(), 0, &handle), 3);
  EXPECT_EQ(ScratchDir::read(scratch.path() + "/" + first + "/X.TXT"), "ancestor's file");
  std::filesystem::current_path("/");
}
