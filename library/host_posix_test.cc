// The POSIX host's program services: the command tail and the DOS version.
#include "library/host_posix.h"

#include <gtest/gtest.h>

#include <string>

#include "library/dos.h"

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
  const std::string long_word(200, 'w');
  const char* long_line[] = {"taviq", "A", long_word.c_str()};
  host.set_arguments(3, long_line);
  EXPECT_EQ(tail_of(host), (" A " + long_word).substr(0, 126));
}

TEST(PosixHost, DosVersion) {
  PosixHost host;
  EXPECT_EQ(host.version(), 0x0005);
  ScopedHost use(host);
  EXPECT_EQ(DOS_VERSION(), 0x0005);
}

}  // namespace
