// The POSIX host's program services: the command tail (host paths in it, its limit)
// and the DOS version.
#include "library/host_posix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "library/dos.h"
#include "library/test_scratch.h"

namespace {

std::string tail_of(PosixHost& host) {
  const uint8_t* tail = host.command_tail();
  EXPECT_EQ(tail[1 + tail[0]], '\r');
  return std::string(reinterpret_cast<const char*>(tail) + 1, tail[0]);
}

TEST(PosixHost, CommandTail) {
  PosixHost host;
  EXPECT_EQ(tail_of(host), "");
  const char* no_arguments[] = {"taviq"};
  host.set_arguments(1, no_arguments);
  EXPECT_EQ(tail_of(host), "");
  const char* some[] = {"taviq", "/S", "prog.cmd", "", "OUT"};
  host.set_arguments(5, some);
  EXPECT_EQ(tail_of(host), " /S prog.cmd  OUT");
  // 126 characters fit; one more and the line is refused, never cut.
  const std::string fits(126 - 3, 'w');
  const char* full_line[] = {"taviq", "A", fits.c_str()};
  host.set_arguments(3, full_line);
  EXPECT_EQ(tail_of(host), " A " + fits);
  const std::string one_more = fits + "w";
  const char* long_line[] = {"taviq", "A", one_more.c_str()};
  host.set_arguments(3, long_line);
  EXPECT_EQ(host.command_tail(), nullptr);
  host.set_arguments(3, full_line);
  EXPECT_EQ(tail_of(host), " A " + fits);
}

// Which arguments are host paths, turned into DOS names with '\\' for '/', and which
// keep their '/' as switches: both sides of each part of the rule.
TEST(PosixHost, HostPathArgumentsBecomeDosNames) {
  ScratchDir scratch;
  std::filesystem::create_directories("sub/deeper");
  ScratchDir::write("PROG", "");
  ScratchDir::write("A.CMD", "");
  const std::string dir = scratch.path();  // /tmp/library-XXXXXX
  auto dos = [](std::string word) {
    for (char& ch : word) ch = ch == '/' ? '\\' : ch;
    return word;
  };
  struct Case {
    std::string word;
    bool host_path;
  };
  const Case cases[] = {
      {"/S/K", false},                   // no directory /S
      {"/SK", false},                    // no '/' after the first character
      {"/tmp", false},                   // an existing directory, but a switch group
      {"PROG/S", false},                 // PROG is a file
      {"A.CMD/S", false},                // so is A.CMD
      {"NODIR/S", false},                // nothing called NODIR
      {"/zz-no-such-top/x.cmd", false},  // absolute, first component missing
      {"sub/x.cmd", true},               // leading directory exists
      {"sub/deeper/x.cmd", true},
      {"./x.cmd", true},
      {"../x.cmd", true},
      {"sub/nodir/x.cmd", false},    // relative, leading directory missing
      {dir + "/sub/x.cmd", true},    // absolute, leading directory exists
      {dir + "/nodir/x.scr", true},  // absolute, first component /tmp exists
      {"//x", true},                 // the root is a directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(is_host_path(c.word.c_str()), c.host_path);
    PosixHost host;
    const char* argv[] = {"taviq", "/S", c.word.c_str()};
    host.set_arguments(3, argv);
    EXPECT_EQ(tail_of(host), " /S " + (c.host_path ? dos(c.word) : c.word));
  }
}

TEST(PosixHost, DosVersion) {
  PosixHost host;
  EXPECT_EQ(host.version(), 0x0005);
  ScopedHost use(host);
  EXPECT_EQ(DOS_VERSION(), 0x0005);
}

}  // namespace
