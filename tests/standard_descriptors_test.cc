// Every program of the project, taviq, zsay and VOICE.EXE, started with descriptors
// 0-2 closed, opens them on /dev/null before it opens anything. VOICE.EXE binds the
// voice driver's socket: one of this test's own (ZEDERA_VOICE_SOCKET).
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/program_run.h"

namespace {

// What a descriptor of a running process is open on, or "" when it is closed.
std::string descriptor_target(pid_t pid, int fd) {
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  std::array<char, PATH_MAX> target{};
  const ssize_t n = readlink(link.c_str(), target.data(), target.size() - 1);
  return n > 0 ? std::string(target.data(), static_cast<size_t>(n)) : std::string();
}

// Each program opens descriptors 0-2 on /dev/null before it opens anything: seen
// while it waits to open a named pipe nobody writes to.
TEST_F(ProgramTest, EveryProgramStartsWithItsStandardDescriptorsOpen) {
  ASSERT_EQ(mkfifo((dir_ / "PIPE").c_str(), 0600), 0);
  setenv("ZEDERA_VOICE_SOCKET", (dir_ / "voice.sock").c_str(), 1);
  struct Case {
    const char* program;
    std::vector<std::string> args;
    bool binds_the_voice_socket;
  };
  const std::vector<Case> cases{
      {TAVIQ_PROGRAM, {"/S", "PIPE", "OUT.SCR"}, false},
      {ZSAY_PROGRAM, {"-M", (dir_ / "PIPE").string(), "hello"}, false},
      {VOICE_PROGRAM, {"/F", "/W", "out.wav", "/J", "PIPE"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const pid_t child = start(c.program, c.args, {0, 1, 2});
    const bool all_open = eventually([&] {
      for (int fd = 0; fd <= 2; ++fd) {
        if (descriptor_target(child, fd) != "/dev/null") return false;
      }
      return true;
    });
    const std::string seen = descriptor_target(child, 0) + " " + descriptor_target(child, 1) + " " +
                             descriptor_target(child, 2);
    int status = 0;
    const bool ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended) {
      kill(child, SIGTERM);  // not SIGKILL: a program under valgrind still reports
      waitpid(child, &status, 0);
    }
    EXPECT_FALSE(ended && c.binds_the_voice_socket) << "VOICE.EXE gave up: " << seen;
    EXPECT_TRUE(all_open) << seen;
  }
  unsetenv("ZEDERA_VOICE_SOCKET");
}

}  // namespace
