// The POSIX host's drive, current directory and names: one drive C: rooted at the
// host's '/', and DOS names looked up component by component, exactly first and
// else case-insensitively. The file services and program start use the lookup.
#include "library/host_posix_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "library/host_posix.h"

namespace {

constexpr size_t kComponentSize = 256;
constexpr uint8_t kDriveC = 2;  // 0 = A
constexpr size_t kDirectorySize = 64;

bool is_separator(char ch) { return ch == '\\' || ch == '/'; }

char fold(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool same_folded(const char* a, size_t length, const char* asciiz_b) {
  for (size_t i = 0; i < length; ++i) {
    if (asciiz_b[i] == '\0' || fold(a[i]) != fold(asciiz_b[i])) {
      return false;
    }
  }
  return asciiz_b[length] == '\0';
}

enum class Found { kExact, kFolded, kMissing, kUnknown };

// Looks for a component in the path's directory: the exact name first, else the
// first case-insensitive match in byte order (written to match). The path is given
// back as it came; the candidate is tried on its end rather than on a copy, as a
// copy of the whole path buffer cost more than the lookup itself.
Found find_component(HostPath& path, const char* component, size_t length,
                     std::array<char, kComponentSize>* match) {
  const size_t kept = path.length();
  if (!path.append_component(component, length)) {
    path.truncate(kept);
    return Found::kUnknown;
  }
  struct stat info {};
  const bool exact = ::lstat(path.c_str(), &info) == 0;
  const int lstat_error = errno;
  path.truncate(kept);
  if (exact) {
    return Found::kExact;
  }
  if (lstat_error != ENOENT || length >= kComponentSize) {
    return Found::kUnknown;
  }
  DIR* dir = ::opendir(path.directory());
  if (dir == nullptr) {
    return Found::kUnknown;
  }
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (same_folded(component, length, entry->d_name) &&
        (!found || std::strcmp(entry->d_name, match->data()) < 0)) {
      std::memcpy(match->data(), entry->d_name, length + 1);
      found = true;
    }
  }
  ::closedir(dir);
  return found ? Found::kFolded : Found::kMissing;
}

}  // namespace

DosError host_path_of(const char* asciiz_name, HostPath* path) {
  const char* p = asciiz_name;
  if (p[0] != '\0' && p[1] == ':') {
    if (fold(p[0]) != 'C') {
      return kErrorPath;
    }
    p += 2;
  }
  if (is_separator(*p) && !path->append("/", 1)) {
    return kErrorAccess;
  }
  while (*p != '\0') {
    while (is_separator(*p)) {
      ++p;
    }
    const char* start = p;
    while (*p != '\0' && !is_separator(*p)) {
      ++p;
    }
    const auto length = static_cast<size_t>(p - start);
    if (length == 0) {
      break;
    }
    while (is_separator(*p)) {
      ++p;
    }
    const bool last = *p == '\0';
    const bool dots =
        (length == 1 && start[0] == '.') || (length == 2 && start[0] == '.' && start[1] == '.');
    std::array<char, kComponentSize> match{};
    const Found found = dots ? Found::kExact : find_component(*path, start, length, &match);
    if (found == Found::kMissing && !last) {
      return kErrorPath;
    }
    const bool ok = found == Found::kFolded ? path->append_component(match.data(), length)
                                            : path->append_component(start, length);
    if (!ok) {
      return kErrorAccess;  // longer than any host path: as the host's "name too long"
    }
  }
  return 0;
}

uint8_t PosixHost::current_drive() { return kDriveC; }

// The host's current directory without its leading '/', with '\' between the
// components. DOS keeps at most 63 characters; a longer directory (or one the host
// cannot name) is given as its first 62 characters and the byte 0x01, which no
// name on the host matches, so that a relative name in it fails to open (3)
// instead of reaching an ancestor directory, a sibling or the root.
DosError PosixHost::current_directory(uint8_t drive, char* dir64) {
  if (drive != 0 && drive != kDriveC + 1) {
    return kErrorDrive;
  }
  constexpr char kUnnamable = '\x01';
  std::array<char, kHostPathSize> cwd{};
  if (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    dir64[0] = kUnnamable;
    dir64[1] = '\0';
    return 0;
  }
  const char* p = cwd.data();
  if (*p == '/') {
    ++p;
  }
  size_t i = 0;
  for (; p[i] != '\0' && i + 1 < kDirectorySize; ++i) {
    dir64[i] = p[i] == '/' ? '\\' : p[i];
  }
  if (p[i] != '\0') {
    dir64[i - 1] = kUnnamable;
  }
  dir64[i] = '\0';
  return 0;
}
