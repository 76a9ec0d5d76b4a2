// FORMAT: numbers into fixed-width fields (decimal, hexadecimal, a time of day) and
// decimal or hexadecimal text into 32-bit values.
#include "library/format.h"

namespace {

constexpr uint8_t kBlank = ' ';

// Turns leading '0' places into blanks; the rightmost place stays.
void blank_leading_zeros(uint8_t* field, int16_t width) {
  for (int16_t i = 0; i + 1 < width && field[i] == '0'; ++i) {
    field[i] = kBlank;
  }
}

bool hex_digit(uint8_t ch, uint8_t* value) {
  if (ch >= '0' && ch <= '9') {
    *value = static_cast<uint8_t>(ch - '0');
  } else if (ch >= 'A' && ch <= 'F') {
    *value = static_cast<uint8_t>(ch - 'A' + 10);
  } else if (ch >= 'a' && ch <= 'f') {
    *value = static_cast<uint8_t>(ch - 'a' + 10);
  } else {
    return false;
  }
  return true;
}

// Passes blanks and signs in any order; the last sign seen counts.
const uint8_t* skip_blanks_and_signs(const uint8_t* p, bool* negative) {
  for (;; ++p) {
    if (*p == '-') {
      *negative = true;
    } else if (*p == '+') {
      *negative = false;
    } else if (*p != kBlank) {
      return p;
    }
  }
}

}  // namespace

// Writes value in decimal into the width places of field, zero-filled; a value with
// more digits keeps only its lowest ones. Width 0 or less writes nothing.
void CBDA(uint16_t value, uint8_t* field, int16_t width) { C32DA(value, field, width); }

// As CBDA, with leading zeros blanked (the last place always shows a digit).
void CBDA_LZS(uint16_t value, uint8_t* field, int16_t width) {
  CBDA(value, field, width);
  blank_leading_zeros(field, width);
}

// As CBDA for a 32-bit value.
void C32DA(uint32_t value, uint8_t* field, int16_t width) {
  for (int16_t i = static_cast<int16_t>(width - 1); i >= 0; --i) {
    uint32_t quotient = 0;
    uint16_t remainder = 0;
    DIV_32(value, 10, &quotient, &remainder);
    field[i] = static_cast<uint8_t>('0' + remainder);
    value = quotient;
  }
}

// As C32DA, with leading zeros blanked.
void C32DA_LZS(uint32_t value, uint8_t* field, int16_t width) {
  C32DA(value, field, width);
  blank_leading_zeros(field, width);
}

// Writes value in upper-case hexadecimal into width places, zero-filled; only the
// lowest width digits of a larger value appear. Width 0 or less writes nothing.
void CBHA(uint16_t value, uint8_t* field, int16_t width) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int16_t i = static_cast<int16_t>(width - 1); i >= 0; --i) {
    field[i] = static_cast<uint8_t>(kDigits[value & 0x0F]);
    value = static_cast<uint16_t>(value >> 4);
  }
}

// Reads blanks and signs, then a decimal number or, after 0x or 0X, blanks, signs
// and a hexadecimal number. A minus sign negates on 32 bits. Fails without a digit
// or when the value needs more than 32 bits; on failure value and end are untouched.
bool CDA32(const uint8_t* text, uint32_t* value, const uint8_t** end) {
  bool negative = false;
  const uint8_t* p = skip_blanks_and_signs(text, &negative);
  uint32_t result = 0;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    bool hex_negative = false;
    p = skip_blanks_and_signs(p + 2, &hex_negative);
    uint8_t digit = 0;
    if (!hex_digit(*p, &digit)) {
      return false;
    }
    for (; hex_digit(*p, &digit); ++p) {
      if (result > 0x0FFFFFFF) {
        return false;
      }
      result = (result << 4) | digit;
    }
    if (hex_negative) {
      result = 0U - result;
    }
  } else {
    if (*p < '0' || *p > '9') {
      return false;
    }
    for (; *p >= '0' && *p <= '9'; ++p) {
      uint16_t high = 0;
      uint16_t middle = 0;
      uint16_t low = 0;
      MUL_32(result, 10, &high, &middle, &low);
      if (high != 0) {
        return false;
      }
      const uint32_t product = (static_cast<uint32_t>(middle) << 16) | low;
      const uint32_t digit = static_cast<uint32_t>(*p - '0');
      if (product > 0xFFFFFFFF - digit) {
        return false;
      }
      result = product + digit;
    }
  }
  if (negative) {
    result = 0U - result;
  }
  *value = result;
  *end = p;
  return true;
}

// Divides a 32-bit dividend by a 16-bit divisor (not 0).
void DIV_32(uint32_t dividend, uint16_t divisor, uint32_t* quotient, uint16_t* remainder) {
  *quotient = dividend / divisor;
  *remainder = static_cast<uint16_t>(dividend % divisor);
}

// Multiplies a 32-bit value by a 16-bit one into a 48-bit product of three words.
void MUL_32(uint32_t value, uint16_t multiplier, uint16_t* high, uint16_t* middle, uint16_t* low) {
  const uint64_t product = static_cast<uint64_t>(value) * multiplier;
  *high = static_cast<uint16_t>(product >> 32);
  *middle = static_cast<uint16_t>(product >> 16);
  *low = static_cast<uint16_t>(product);
}

// Writes HH:MM:SS into 8 bytes: hours blank-padded, minutes and seconds zero-filled.
void FMT_TIME(uint8_t hours, uint8_t minutes, uint8_t seconds, uint8_t* field8) {
  CBDA_LZS(hours, field8, 2);
  field8[2] = ':';
  CBDA(minutes, field8 + 3, 2);
  field8[5] = ':';
  CBDA(seconds, field8 + 6, 2);
}
