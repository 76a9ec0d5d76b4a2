// The POSIX host's file handles: open, create, delete, seek, read, write and close
// on host descriptors, with host errors mapped to DOS codes. Names reach here
// through the lookup of host_posix_names.cc.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include "library/host_posix.h"
#include "library/host_posix_names.h"

namespace {

// A read or write that the descriptor's open mode does not allow fails on the host
// as a bad descriptor; DOS refuses it as access denied.
DosError transfer_error(int fd, int host_errno) {
  if (host_errno == EBADF && ::fcntl(fd, F_GETFD) != -1) {
    return kErrorAccess;
  }
  return dos_error_of_errno(host_errno);
}

bool fits_handle(int fd) { return fd >= 0 && fd <= 0x7FFF; }

// Gives a new descriptor to the caller as a DOS handle.
DosError adopt(int fd, int16_t* handle) {
  if (!fits_handle(fd)) {
    ::close(fd);
    return kErrorNoHandles;
  }
  *handle = static_cast<int16_t>(fd);
  return 0;
}

}  // namespace

DosError dos_error_of_errno(int host_errno) {
  switch (host_errno) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return kErrorPath;
    case EMFILE:
    case ENFILE:
      return kErrorNoHandles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kErrorAccess;
    case EBADF:
      return kErrorHandle;
    case ENOMEM:
      return kErrorMemory;
    default:
      return kErrorAccess;
  }
}

DosError PosixHost::open_handle(const char* asciiz_name, uint8_t access, int16_t* handle) {
  int flags = 0;
  switch (access & 0x07) {
    case 0:
      flags = O_RDONLY;
      break;
    case 1:
      flags = O_WRONLY;
      break;
    case 2:
      flags = O_RDWR;
      break;
    default:
      return kErrorAccessCode;
  }
  HostPath path;
  if (DosError err = host_path_of(asciiz_name, &path)) {
    return err;
  }
  // A pipe opened for reading and writing would hold a write end itself, and its
  // reader would never see the end of the data: it is opened for reading only.
  struct stat named {};
  if (flags == O_RDWR && ::stat(path.c_str(), &named) == 0 && S_ISFIFO(named.st_mode)) {
    flags = O_RDONLY;
  }
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return dos_error_of_errno(errno);
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      ::close(fd);
      return kErrorAccess;  // a directory where a file was asked for
    }
    // A file without a write bit is a read-only file, as DOS marks one: no one may
    // open it for writing, root no more than any other user.
    constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
    if (flags != O_RDONLY && S_ISREG(info.st_mode) && (info.st_mode & kWriteBits) == 0) {
      ::close(fd);
      return kErrorAccess;
    }
  }
  return adopt(fd, handle);
}

bool PosixHost::same_file(const char* asciiz_name, int16_t handle) {
  HostPath path;
  if (host_path_of(asciiz_name, &path) != 0) {
    return false;
  }
  struct stat named {};
  struct stat opened {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(handle, &opened) == 0 &&
         named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

DosError PosixHost::create_handle(const char* asciiz_name, uint16_t attributes, int16_t* handle) {
  HostPath path;
  if (DosError err = host_path_of(asciiz_name, &path)) {
    return err;
  }
  // Attribute bit 0 makes a read-only file; the new handle can still write it.
  const mode_t mode = (attributes & 0x01) != 0 ? 0444 : 0666;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Creating, a missing entry can only be a directory on the way.
    return errno == ENOENT ? kErrorPath : dos_error_of_errno(errno);
  }
  return adopt(fd, handle);
}

DosError PosixHost::delete_file(const char* asciiz_name) {
  HostPath path;
  if (DosError err = host_path_of(asciiz_name, &path)) {
    return err;
  }
  // Only files are deleted, as on DOS, where a device such as NUL cannot be:
  // a run as root that names /dev/null as its output must not remove it.
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return dos_error_of_errno(errno);
  }
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    return 5;
  }
  if (::unlink(path.c_str()) != 0) {
    return dos_error_of_errno(errno);
  }
  return 0;
}

DosError PosixHost::position_handle(int16_t handle, uint8_t method, uint32_t offset,
                                    uint32_t* position) {
  int whence = SEEK_SET;
  off_t distance = static_cast<off_t>(offset);
  switch (method) {
    case 0:
      break;
    case 1:
      whence = SEEK_CUR;
      distance = static_cast<off_t>(static_cast<int32_t>(offset));
      break;
    case 2:
      whence = SEEK_END;
      distance = static_cast<off_t>(static_cast<int32_t>(offset));
      break;
    default:
      return kErrorFunction;
  }
  const off_t result = ::lseek(handle, distance, whence);
  if (result < 0) {
    return dos_error_of_errno(errno);
  }
  if (result > static_cast<off_t>(0xFFFFFFFF)) {
    return kErrorAccess;  // beyond what a DOS position can hold
  }
  *position = static_cast<uint32_t>(result);
  return 0;
}

DosError PosixHost::read_handle(int16_t handle, void* buffer, uint16_t count,
                                uint16_t* bytes_read) {
  ssize_t n = -1;
  do {
    n = ::read(handle, buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    return transfer_error(handle, errno);
  }
  *bytes_read = static_cast<uint16_t>(n);
  return 0;
}

// Writes as much as the file takes. A full disc is not an error here, as on DOS:
// the call succeeds with the count written, and DISC's WRITE turns it into code 14.
DosError PosixHost::write_handle(int16_t handle, const void* buffer, uint16_t count,
                                 uint16_t* bytes_written) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  uint16_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(handle, bytes + done, static_cast<size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      const bool full = errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
      if (done == 0 && !full) {
        return transfer_error(handle, errno);
      }
      break;
    }
    if (n == 0) {
      break;
    }
    done = static_cast<uint16_t>(done + n);
  }
  *bytes_written = done;
  return 0;
}

DosError PosixHost::close_handle(int16_t handle) {
  if (::close(handle) != 0 && errno != EINTR) {
    return dos_error_of_errno(errno);  // after EINTR the descriptor is closed all the same
  }
  return 0;
}

// Runs the program found by the DOS name lookup with the command tail's words as its
