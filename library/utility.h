// UTILITY: counted byte strings, character tests, time stamps, program loading.
// Lengths are signed 16-bit; 0 or less is an empty area.
#pragma once

#include <cstdint>

#include "library/host.h"

// 0 when equal, negative when a is lower at the first difference, positive when higher.
[[nodiscard]] int COMPARE_STRING(const uint8_t* a, const uint8_t* b, int16_t length);
[[nodiscard]] int CICOMPARE_STRING(const uint8_t* a, const uint8_t* b, int16_t length);
void FILL(uint8_t value, uint8_t* area, int16_t length);
void MOVE(const uint8_t* source, uint8_t* destination, int16_t length);
void UPPER_CASE(uint8_t* area, int16_t length);
[[nodiscard]] int16_t TRIM(uint8_t value, const uint8_t* area, int16_t length);
void LEFT_JUSTIFY(uint8_t* area, int16_t length);
[[nodiscard]] bool NUMERIC_TEST(uint8_t ch);
[[nodiscard]] bool ALPHA_TEST(uint8_t ch);
[[nodiscard]] bool LOWER_TEST(uint8_t ch);

// The 8-byte date and time record.
struct TimeStamp {
  uint16_t year;
  uint8_t day;
  uint8_t month;
  uint8_t minutes;
  uint8_t hours;
  uint8_t hundredths;
  uint8_t seconds;
};
static_assert(sizeof(TimeStamp) == 8);

struct Elapsed {
  uint8_t hours;
  uint8_t minutes;
  uint8_t seconds;
  uint8_t hundredths;
  bool passed_midnight;
};

void TIMESTAMP(TimeStamp* stamp);
void TIME_SINCE(const TimeStamp* stamp, Elapsed* elapsed);

// Runs a program (DOS EXEC, load and execute) and waits for it to end.
[[nodiscard]] DosError EXEC(const char* asciiz_path, const ExecBlock* block);
