// The POSIX host's program start: DOS load-and-execute as a new process that the
// caller waits for, the program found by the DOS name lookup.
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>

#include "library/host_posix.h"
#include "library/host_posix_names.h"

extern char** environ;

DosError dos_exec_error_of_errno(int host_errno) {
  switch (host_errno) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return kErrorPath;
    case ENOEXEC:
      return kErrorFormat;
    case ENOMEM:
    case EAGAIN:
    case E2BIG:
      return kErrorMemory;
    default:
      return kErrorAccess;
  }
}

// Runs the program found by the DOS name lookup with the command tail's words as its
// arguments and this process's environment, and waits for it to end. posix_spawn
// reports a failed start (missing, not permitted, not an executable) to the caller.
DosError PosixHost::exec(const char* asciiz_path, const ExecBlock* block) {
  HostPath path;
  if (DosError err = host_path_of(asciiz_path, &path)) {
    return err;
  }
  constexpr size_t kTailSize = 128;
  constexpr size_t kMaxWords = 64;
  std::array<char, kTailSize> words{};
  std::array<char*, kMaxWords + 2> argv{};
  size_t argc = 0;
  argv[argc++] = const_cast<char*>(path.c_str());
  if (block != nullptr && block->tail != nullptr) {
    const size_t length = block->tail[0] < kTailSize - 1 ? block->tail[0] : kTailSize - 1;
    std::memcpy(words.data(), block->tail + 1, length);
    words[length] = '\0';
    char* p = words.data();
    while (*p != '\0' && argc < kMaxWords + 1) {
      while (*p == ' ' || *p == '\t') {
        *p++ = '\0';
      }
      if (*p == '\0') {
        break;
      }
      argv[argc++] = p;
      while (*p != '\0' && *p != ' ' && *p != '\t') {
        ++p;
      }
    }
  }
  argv[argc] = nullptr;
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) {
    return dos_exec_error_of_errno(spawned);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return 0;
}
