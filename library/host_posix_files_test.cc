// The POSIX host's file handles: host errors as DOS codes, and delete only of files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "library/host_posix.h"
#include "library/test_scratch.h"

namespace {

TEST(PosixHost, ErrnoToDosCodes) {
  struct Case {
    int host_errno;
    DosError file;
  };
  const Case cases[] = {
      {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4}, {EACCES, 5},
      {EPERM, 5},   {EROFS, 5},   {EISDIR, 5}, {EBADF, 6},  {ENOMEM, 8},
      {ENOEXEC, 5}, {EAGAIN, 5},  {ELOOP, 5},  {EIO, 5},    {ETXTBSY, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host_errno);
    EXPECT_EQ(dos_error_of_errno(c.host_errno), c.file);
  }
}

}  // namespace

// Deleting is for files: a device, a pipe or a directory named as the output of a
// run (deleted after syntax errors) stays, as DOS leaves NUL alone.
TEST(PosixHost, DeleteRefusesWhatIsNotAFile) {
  ScratchDir scratch;
  PosixHost host;
  ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
  std::filesystem::create_directory("SUB");
  ScratchDir::write("FILE.TXT", "x");
  ASSERT_EQ(::symlink("FILE.TXT", "LINK"), 0);
  EXPECT_EQ(host.delete_file("pipe"), 5);
  EXPECT_EQ(host.delete_file("SUB"), 5);
  EXPECT_TRUE(std::filesystem::exists("PIPE"));
  EXPECT_TRUE(std::filesystem::exists("SUB"));
  EXPECT_EQ(host.delete_file("LINK"), 0);  // the link goes, the file it names stays
  EXPECT_TRUE(std::filesystem::exists("FILE.TXT"));
  EXPECT_EQ(host.delete_file("FILE.TXT"), 0);
  EXPECT_FALSE(std::filesystem::exists("FILE.TXT"));
}
