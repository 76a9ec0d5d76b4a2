// The POSIX host's standard descriptors: 0, 1 and 2 open before a program opens
// anything, so that no file it opens becomes its keyboard, console or screen.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "library/host_posix.h"

void open_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    // The lowest free descriptor is this one, as the lower ones are open.
    if (::open("/dev/null", O_RDWR) != fd) {
      std::_Exit(2);  // without /dev/null no file could be opened safely
    }
  }
}
