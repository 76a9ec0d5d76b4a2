// The POSIX host's watch over an output being written: a signal that ends the
// process (INT, TERM, HUP, PIPE) removes it first, so that no partial file is left
// looking whole, and a deletion removes only the regular file that was watched.
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "library/host_posix.h"
#include "library/host_posix_names.h"

namespace {

constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
std::array<struct sigaction, kEndingSignals.size()> previous_actions;
std::array<bool, kEndingSignals.size()> handler_installed;

// The watched file: the path it really has (links resolved) and its identity, kept
// where a signal handler can reach them.
std::array<char, PATH_MAX> watched_path;
dev_t watched_device = 0;
ino_t watched_inode = 0;
volatile sig_atomic_t watching = 0;

// Unlinks the watched file if its path still leads to it, a regular file. Only
// lstat and unlink: safe in a signal handler.
void remove_watched() {
  struct stat info {};
  if (::lstat(watched_path.data(), &info) == 0 && S_ISREG(info.st_mode) &&
      info.st_dev == watched_device && info.st_ino == watched_inode) {
    ::unlink(watched_path.data());
  }
}

void restore_actions() {
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (handler_installed[i]) {
      ::sigaction(kEndingSignals[i], &previous_actions[i], nullptr);
      handler_installed[i] = false;
    }
  }
}

// The output goes, then the signal does what it did before: it is raised again and
// taken by the previous action once this handler returns.
void remove_output_on_signal(int signal_number) {
  const int saved_errno = errno;
  if (watching != 0) {
    remove_watched();
    watching = 0;
  }
  restore_actions();
  ::raise(signal_number);
  errno = saved_errno;
}

void install_handlers() {
  for (size_t i = 0; i < kEndingSignals.size(); ++i) {
    handler_installed[i] = false;
    struct sigaction old {};
    if (::sigaction(kEndingSignals[i], nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
      continue;  // an ignored signal does not end the process
    }
    struct sigaction ours {};
    ours.sa_handler = remove_output_on_signal;
    sigemptyset(&ours.sa_mask);
    for (int other : kEndingSignals) {
      sigaddset(&ours.sa_mask, other);  // one removal at a time
    }
    ours.sa_flags = SA_RESTART;
    if (::sigaction(kEndingSignals[i], &ours, &previous_actions[i]) == 0) {
      handler_installed[i] = true;
    }
  }
}

}  // namespace

// Watches only a regular file whose name leads to the open file: a device, a pipe
// or a name that meanwhile names another file is never removed.
void PosixHost::watch_output(const char* asciiz_name, int16_t handle) {
  release_output(false);
  HostPath path;
  if (host_path_of(asciiz_name, &path) != 0) {
    return;
  }
  struct stat opened {};
  if (::fstat(handle, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    return;
  }
  std::array<char, PATH_MAX> real{};
  if (::realpath(path.c_str(), real.data()) == nullptr) {
    return;
  }
  struct stat named {};
  if (::lstat(real.data(), &named) != 0 || named.st_dev != opened.st_dev ||
      named.st_ino != opened.st_ino) {
    return;
  }
  std::memcpy(watched_path.data(), real.data(), real.size());
  watched_device = opened.st_dev;
  watched_inode = opened.st_ino;
  watching = 1;
  install_handlers();
}

void PosixHost::release_output(bool remove) {
  if (watching == 0) {
    return;
  }
  if (remove) {
    remove_watched();
  }
  watching = 0;
  restore_actions();
}
