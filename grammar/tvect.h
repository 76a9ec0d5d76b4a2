// The TVECT being filled during one parse: the caller's buffer, its capacity and the
// token count, with the capacity checks that every write by the engine or an action makes.
#pragma once

#include <cstdint>

#include "grammar/table_format.h"

struct TvectWriter {
  uint8_t* bytes;
  uint16_t capacity;
  uint16_t count;  // bytes used; the next write goes here

  // Appends one byte if the count is below the capacity. Otherwise records the
  // overflow (count 1, first byte 0xFD) and returns false; nothing is written past
  // the buffer. The element that was writing must then fail.
  [[nodiscard]] bool put_byte(uint8_t value) {
    if (count >= capacity) return overflow();
    bytes[count++] = value;
    return true;
  }

  // Appends a little-endian word if two bytes are free; otherwise as put_byte.
  [[nodiscard]] bool put_word(uint16_t value) {
    if (capacity < 2 || count > capacity - 2) return overflow();
    bytes[count++] = static_cast<uint8_t>(value & 0xFF);
    bytes[count++] = static_cast<uint8_t>(value >> 8);
    return true;
  }

  // Not an abort: backtracking goes on, and a later write at the start of the buffer
  // replaces the reason. A buffer of capacity 0 is never written.
  bool overflow() {
    count = 1;
    if (capacity > 0) bytes[0] = kFailOverflow;
    return false;
  }
};
