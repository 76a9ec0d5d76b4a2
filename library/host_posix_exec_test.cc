// The POSIX host's program start: a program run with the tail's words and the
// environment, and the DOS codes of a start that fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "library/disc.h"
#include "library/dos.h"
#include "library/host_posix.h"
#include "library/test_scratch.h"
#include "library/utility.h"

namespace {

// The start table differs from dos_error_of_errno on several values: EMFILE and ENFILE give 5
// instead of 4, EBADF 5 instead of 6, ENOEXEC 11 and EAGAIN 8 instead of 5.
TEST(PosixHost, ExecErrnoToDosCodes) {
  struct Case {
    int host_errno;
    DosError exec;
  };
  const Case cases[] = {
      {ENOENT, 2},   {ENOTDIR, 3}, {EMFILE, 5}, {ENFILE, 5}, {EACCES, 5},
      {EPERM, 5},    {EROFS, 5},   {EISDIR, 5}, {EBADF, 5},  {ENOMEM, 8},
      {ENOEXEC, 11}, {EAGAIN, 8},  {ELOOP, 5},  {EIO, 5},    {ETXTBSY, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host_errno);
    EXPECT_EQ(dos_exec_error_of_errno(c.host_errno), c.exec);
  }
}

TEST(PosixHost, ExecOnlyRunsPrograms) {
  PosixHost host;
  ScopedHost use(host);
  EXPECT_EQ(DOS_EXEC(3, "x", nullptr), 1) << "no overlays on this host";
}

class Exec : public ::testing::Test {
 protected:
  static void program(const char* name, const std::string& text, mode_t mode) {
    ScratchDir::write(name, text);
    ::chmod(name, mode);
  }
  // tail_text may hold at most 126 characters, since the count byte and the CR share the 128 bytes
  // with it.
  DosError run(const char* path, const char* tail_text) {
    std::array<uint8_t, 128> tail{};
    const size_t length = std::char_traits<char>::length(tail_text);
    // The count leaves out the CR: "/Q" is stored as 2, '/', 'Q', 13, and exec copies just those 2
    // characters into its words.
    tail[0] = static_cast<uint8_t>(length);
    std::copy(tail_text, tail_text + length, tail.begin() + 1);
    tail[1 + length] = '\r';
    const std::array<uint8_t, 16> no_fcb{};
    const ExecBlock block{0, tail.data(), no_fcb.data(), no_fcb.data()};
    return EXEC(path, &block);
  }

  // Members are destroyed in reverse order, so use_ must stay below host_, which it refers to.
  ScratchDir scratch_;
  PosixHost host_;
  ScopedHost use_{host_};
};

TEST_F(Exec, RunsWithTheTailAndTheEnvironment) {
  program("voice.exe",
          "#!/bin/sh\necho \"$#:$1:$2\" > ran.txt\necho \"$LIBRARY_TEST_ENV\" >> ran.txt\n", 0755);
  ::setenv("LIBRARY_TEST_ENV", "inherited", 1);
  EXPECT_EQ(run("VOICE.EXE", "/Q"), 0);
  // The file can be read at once because exec waits for the child; with one word, $2 is empty.
  EXPECT_EQ(ScratchDir::read("ran.txt"), "1:/Q:\ninherited\n");
  char expanded[kExpandedNameSize];
  FNAME_EXPAND("VOICE.EXE", expanded);
  // Runs of blanks and tabs separate words and trailing ones add none, so $# is 2.
  EXPECT_EQ(run(expanded, "  one \t two  "), 0);
  EXPECT_EQ(ScratchDir::read("ran.txt"), "2:one:two\ninherited\n");
  ::unsetenv("LIBRARY_TEST_ENV");
}

TEST_F(Exec, Failures) {
  program("text.exe", "#!/bin/sh\nexit 0\n", 0644);
  // Executable but without a "#!" line, so the start fails with ENOEXEC, code 11; text.exe lacks
  // the execute bit and gives 5.
  program("junk.exe", "this is no program\n", 0755);
  std::filesystem::create_directory("folder.exe");
  struct Case {
    const char* path;
    DosError err;
  };
  for (const Case& c :
       {Case{"missing.exe", 2}, Case{"nodir\\voice.exe", 3}, Case{"D:\\VOICE.EXE", 3},
        Case{"TEXT.EXE", 5}, Case{"folder.exe", 5}, Case{"junk.exe", 11}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(run(c.path, "/Q"), c.err);
  }
}

}  // namespace
