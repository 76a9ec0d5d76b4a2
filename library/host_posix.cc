// The POSIX host: the DOS and BIOS services of host.h on Linux, one service per
// file (names, files, terminal and keys, clock, program start, voice driver). This
// one holds the program itself: its command tail, the DOS version and the exit.
#include "library/host_posix.h"

#include <cstddef>
#include <cstdlib>

namespace {

constexpr uint8_t kCr = 13;

}  // namespace

PosixHost::PosixHost() {
  tail_[0] = 0;
  tail_[1] = kCr;
}

PosixHost::~PosixHost() { voice_disconnect(); }

void PosixHost::set_arguments(int argc, const char* const* argv) {
  constexpr size_t kTailChars = 126;
  size_t length = 0;
  for (int i = 1; i < argc && length < kTailChars; ++i) {
    tail_[1 + length++] = ' ';
    for (const char* p = argv[i]; *p != '\0' && length < kTailChars; ++p) {
      tail_[1 + length++] = static_cast<uint8_t>(*p);
    }
  }
  tail_[0] = static_cast<uint8_t>(length);
  tail_[1 + length] = kCr;
}

uint16_t PosixHost::version() { return 0x0005; }

const uint8_t* PosixHost::command_tail() { return tail_.data(); }

void PosixHost::exit(uint8_t code) { std::exit(code); }
