// UTILITY: counted byte strings, character tests, time stamps and program loading.
#include "library/utility.h"

#include "library/dos.h"

namespace {

constexpr uint8_t kBlank = ' ';

uint8_t fold(uint8_t ch) { return LOWER_TEST(ch) ? static_cast<uint8_t>(ch - 'a' + 'A') : ch; }

int compare_bytes(const uint8_t* a, const uint8_t* b, int16_t length, bool fold_case) {
  for (int16_t i = 0; i < length; ++i) {
    const uint8_t x = fold_case ? fold(a[i]) : a[i];
    const uint8_t y = fold_case ? fold(b[i]) : b[i];
    if (x != y) {
      return x < y ? -1 : 1;
    }
  }
  return 0;
}

// Borrows one unit from a field of the current time; a field that falls below 0
// wraps (59 or 23) and borrows further, and the hours wrapping mean midnight passed.
struct Clock {
  int hours;
  int minutes;
  int seconds;
  bool passed_midnight = false;

  void borrow_hour() {
    if (--hours < 0) {
      hours = 23;
      passed_midnight = true;
    }
  }
  void borrow_minute() {
    if (--minutes < 0) {
      minutes = 59;
      borrow_hour();
    }
  }
  void borrow_second() {
    if (--seconds < 0) {
      seconds = 59;
      borrow_minute();
    }
  }
};

}  // namespace

// Compares length bytes; 0 when equal, else the sign of the first differing pair
// (unsigned). Equal for a length of 0 or less.
int COMPARE_STRING(const uint8_t* a, const uint8_t* b, int16_t length) {
  return compare_bytes(a, b, length, false);
}

// As COMPARE_STRING with a-z folded to A-Z on both sides.
int CICOMPARE_STRING(const uint8_t* a, const uint8_t* b, int16_t length) {
  return compare_bytes(a, b, length, true);
}

void FILL(uint8_t value, uint8_t* area, int16_t length) {
  for (int16_t i = 0; i < length; ++i) {
    area[i] = value;
  }
}

// Copies length bytes from the lowest address up, as a byte-by-byte forward copy
// (overlap is correct only when the destination lies below the source).
void MOVE(const uint8_t* source, uint8_t* destination, int16_t length) {
  for (int16_t i = 0; i < length; ++i) {
    destination[i] = source[i];
  }
}

void UPPER_CASE(uint8_t* area, int16_t length) {
  for (int16_t i = 0; i < length; ++i) {
    area[i] = fold(area[i]);
  }
}

// The length of the area without its trailing run of value; the length itself when
// it is 0 or less.
int16_t TRIM(uint8_t value, const uint8_t* area, int16_t length) {
  if (length <= 0) {
    return length;
  }
  int16_t kept = length;
  while (kept > 0 && area[kept - 1] == value) {
    --kept;
  }
  return kept;
}

// Moves the text after leading blanks to the front and blanks the places behind it;
// an area that starts with a non-blank or holds only blanks is left as it is.
void LEFT_JUSTIFY(uint8_t* area, int16_t length) {
  if (length <= 0 || area[0] != kBlank) {
    return;
  }
  int16_t first = 0;
  while (first < length && area[first] == kBlank) {
    ++first;
  }
  if (first == length) {
    return;
  }
  const auto kept = static_cast<int16_t>(length - first);
  MOVE(area + first, area, kept);
  FILL(kBlank, area + kept, first);
}

bool NUMERIC_TEST(uint8_t ch) { return ch >= '0' && ch <= '9'; }

bool ALPHA_TEST(uint8_t ch) { return (ch >= 'A' && ch <= 'Z') || LOWER_TEST(ch); }

bool LOWER_TEST(uint8_t ch) { return ch >= 'a' && ch <= 'z'; }

// Fills the record with the current date (asked first) and time.
void TIMESTAMP(TimeStamp* stamp) {
  DosDate date{};
  DOS_GETDATE(&date);
  DosTime time{};
  DOS_GETTIME(&time);
  stamp->year = date.year;
  stamp->day = date.day;
  stamp->month = date.month;
  stamp->minutes = time.minute;
  stamp->hours = time.hour;
  stamp->hundredths = time.hundredths;
  stamp->seconds = time.second;
}

// The time since the stamp, modulo 24 hours (the stamp's date is not used); the flag
// tells that midnight was passed.
void TIME_SINCE(const TimeStamp* stamp, Elapsed* elapsed) {
  DosTime now{};
  DOS_GETTIME(&now);
  Clock clock{now.hour, now.minute, now.second};
  int hundredths = now.hundredths - stamp->hundredths;
  if (hundredths < 0) {
    hundredths += 100;
    clock.borrow_second();
  }
  int seconds = clock.seconds - stamp->seconds;
  if (seconds < 0) {
    seconds += 60;
    clock.borrow_minute();
  }
  int minutes = clock.minutes - stamp->minutes;
  if (minutes < 0) {
    minutes += 60;
    clock.borrow_hour();
  }
  int hours = clock.hours - stamp->hours;
  if (hours < 0) {
    hours += 24;
    clock.passed_midnight = true;
  }
  elapsed->hours = static_cast<uint8_t>(hours);
  elapsed->minutes = static_cast<uint8_t>(minutes);
  elapsed->seconds = static_cast<uint8_t>(seconds);
  elapsed->hundredths = static_cast<uint8_t>(hundredths);
  elapsed->passed_midnight = clock.passed_midnight;
}

// Loads and runs a program and waits for it to end; the DOS error code when it
// could not be started.
DosError EXEC(const char* asciiz_path, const ExecBlock* block) {
  return DOS_EXEC(0, asciiz_path, block);
}
