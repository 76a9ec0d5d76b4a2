// What the bytes of a key mean: terminal escape sequences, Enter, Backspace and the
// line ends of a stream. Shared by the POSIX keyboard and the test host's scripted
// keys; it reads no input itself.
#include <array>
#include <cstddef>

#include "library/host_posix.h"

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kDel = 127;
constexpr Key kEnterKey{13, 0x1C};
constexpr Key kBackspaceKey{8, 0x0E};
constexpr int kEscapeWaitMs = 50;  // the rest of an escape sequence comes at once
constexpr size_t kEscapeMax = 16;

}  // namespace

Key key_of_escape(const uint8_t* sequence, uint16_t length) {
  constexpr Key kOther{0, 0};
  if (length < 3 || sequence[0] != kEsc || (sequence[1] != '[' && sequence[1] != 'O')) {
    return kOther;
  }
  const uint8_t final_byte = sequence[length - 1];
  if (length == 3) {
    switch (final_byte) {
      case 'A':
        return Key{0, 0x48};
      case 'B':
        return Key{0, 0x50};
      case 'C':
        return Key{0, 0x4D};
      case 'D':
        return Key{0, 0x4B};
      case 'H':
        return Key{0, 0x47};
      case 'F':
        return Key{0, 0x4F};
      default:
        return kOther;
    }
  }
  if (length == 4 && sequence[1] == '[' && final_byte == '~') {
    switch (sequence[2]) {
      case '1':
      case '7':
        return Key{0, 0x47};
      case '2':
        return Key{0, 0x52};
      case '3':
        return Key{0, 0x53};
      case '4':
      case '8':
        return Key{0, 0x4F};
      case '5':
        return Key{0, 0x49};
      case '6':
        return Key{0, 0x51};
      default:
        return kOther;
    }
  }
  return kOther;
}

Key terminal_key(uint8_t first, KeySource& more) {
  if (first == kCr || first == kLf) {
    return kEnterKey;
  }
  if (first == kDel || first == 8) {
    return kBackspaceKey;
  }
  if (first != kEsc) {
    return Key{first, 0};
  }
  std::array<uint8_t, kEscapeMax> sequence{};
  uint16_t length = 0;
  sequence[length++] = kEsc;
  const int second = more.next_byte(kEscapeWaitMs);
  if (second < 0) {
    return Key{kEsc, 0x01};  // the Esc key itself
  }
  sequence[length++] = static_cast<uint8_t>(second);
  if (second != '[' && second != 'O') {
    return Key{0, 0};  // Alt and a key: an extended key
  }
  for (;;) {
    const int next = more.next_byte(kEscapeWaitMs);
    if (next < 0) {
      return Key{0, 0};
    }
    if (length < sequence.size()) {
      sequence[length++] = static_cast<uint8_t>(next);
    }
    if (next >= 0x40 && next <= 0x7E) {
      // A final byte ends the sequence; an over-long one is no key we know.
      return length < sequence.size() ? key_of_escape(sequence.data(), length) : Key{0, 0};
    }
  }
}

bool LineEnds::drop(uint8_t byte) {
  const bool was_after_cr = after_cr_;
  after_cr_ = byte == kCr;
  return byte == kLf && was_after_cr;
}
