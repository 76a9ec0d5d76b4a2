// The POSIX host: the DOS and BIOS services of host.h on Linux, one service per
// file (names, files, terminal and keys, clock, program start, voice driver). This
// one holds the program itself: its command tail, the DOS version and the exit.
#include "library/host_posix.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "library/host_posix_names.h"

namespace {

constexpr uint8_t kCr = 13;
constexpr size_t kTailChars = 126;

bool is_directory(const char* host_path) {
  struct stat info {};
  return ::stat(host_path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether the first count bytes of word name an existing directory on the host.
bool leads_to_directory(const char* word, size_t count) {
  std::array<char, kHostPathSize> prefix{};
  if (count == 0 || count >= prefix.size()) {
    return false;
  }
  std::memcpy(prefix.data(), word, count);
  return is_directory(prefix.data());
}

}  // namespace

bool is_host_path(const char* word) {
  const char* last_slash = std::strrchr(word, '/');
  if (last_slash == nullptr || last_slash == word) {
    return false;
  }
  if (leads_to_directory(word, static_cast<size_t>(last_slash - word))) {
    return true;
  }
  if (word[0] != '/') {
    return false;
  }
  const char* second_slash = std::strchr(word + 1, '/');
  return leads_to_directory(word, static_cast<size_t>(second_slash - word));
}

PosixHost::PosixHost() {
  tail_[0] = 0;
  tail_[1] = kCr;
}

PosixHost::~PosixHost() { voice_disconnect(); }

// Each argument that is a host path goes in with '\' for its '/', so that the '/'
// does not start switches; a line longer than the tail holds is kept as far as it
// fits but refused by command_tail().
void PosixHost::set_arguments(int argc, const char* const* argv) {
  size_t length = 0;
  tail_fits_ = true;
  for (int i = 1; i < argc; ++i) {
    const bool host_path = is_host_path(argv[i]);
    const size_t word_length = std::strlen(argv[i]);
    if (length + 1 + word_length > kTailChars) {
      tail_fits_ = false;
    }
    if (length < kTailChars) {
      tail_[1 + length++] = ' ';
    }
    for (const char* p = argv[i]; *p != '\0' && length < kTailChars; ++p) {
      tail_[1 + length++] = static_cast<uint8_t>(host_path && *p == '/' ? '\\' : *p);
    }
  }
  tail_[0] = static_cast<uint8_t>(length);
  tail_[1 + length] = kCr;
}

uint16_t PosixHost::version() { return 0x0005; }

const uint8_t* PosixHost::command_tail() { return tail_fits_ ? tail_.data() : nullptr; }

void PosixHost::exit(uint8_t code) { std::exit(code); }
