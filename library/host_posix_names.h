// What the POSIX host's services share: the DOS error codes they give and the
// lookup that turns a DOS name into a host path. Used by the files, the drive and
// directory, and program start; only the POSIX host's own files include it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "library/host.h"

inline constexpr DosError kErrorFunction = 1;
inline constexpr DosError kErrorPath = 3;
inline constexpr DosError kErrorNoHandles = 4;
inline constexpr DosError kErrorAccess = 5;
inline constexpr DosError kErrorHandle = 6;
inline constexpr DosError kErrorMemory = 8;
inline constexpr DosError kErrorFormat = 11;
inline constexpr DosError kErrorAccessCode = 12;
inline constexpr DosError kErrorDrive = 15;

inline constexpr size_t kHostPathSize = 4096;

// A host path under construction; every append is checked against its buffer.
class HostPath {
 public:
  HostPath() { text_[0] = '\0'; }
  const char* c_str() const { return text_.data(); }
  // The directory to search for the next component: "." for an empty relative path.
  const char* directory() const { return length_ == 0 ? "." : text_.data(); }
  bool append(const char* bytes, size_t count) {
    if (length_ + count + 1 > text_.size()) {
      return false;
    }
    std::memcpy(text_.data() + length_, bytes, count);
    length_ += count;
    text_[length_] = '\0';
    return true;
  }
  // Appends a component with a '/' before it unless the path is empty or the root.
  bool append_component(const char* bytes, size_t count) {
    const bool need_slash = length_ > 0 && !(length_ == 1 && text_[0] == '/');
    return (!need_slash || append("/", 1)) && append(bytes, count);
  }
  size_t length() const { return length_; }
  void truncate(size_t length) {
    length_ = length;
    text_[length_] = '\0';
  }

 private:
  std::array<char, kHostPathSize> text_;
  size_t length_ = 0;
};

// Turns a DOS name into a host path: an optional C:, '\' or '/' between components,
// absolute after a leading separator, else relative to the current directory. Each
// existing component is found exactly or case-insensitively; a missing last one is
// kept as given. Fails with 3 for another drive or a missing directory.
[[nodiscard]] DosError host_path_of(const char* asciiz_name, HostPath* path);
