// FORMAT: numbers to fixed-width text fields and text to 32-bit numbers.
// No routine writes outside its field or writes a NUL.
#pragma once

#include <cstdint>

void CBDA(uint16_t value, uint8_t* field, int16_t width);
void CBDA_LZS(uint16_t value, uint8_t* field, int16_t width);
void C32DA(uint32_t value, uint8_t* field, int16_t width);
void C32DA_LZS(uint32_t value, uint8_t* field, int16_t width);
void CBHA(uint16_t value, uint8_t* field, int16_t width);
// Text to a 32-bit value (blanks and signs, decimal or 0x hexadecimal). On success
// gives the value and the first character not taken; on failure neither.
[[nodiscard]] bool CDA32(const uint8_t* text, uint32_t* value, const uint8_t** end);
void DIV_32(uint32_t dividend, uint16_t divisor, uint32_t* quotient, uint16_t* remainder);
void MUL_32(uint32_t value, uint16_t multiplier, uint16_t* high, uint16_t* middle, uint16_t* low);
// HH:MM:SS into 8 bytes: hours blank-padded, minutes and seconds zero-filled.
void FMT_TIME(uint8_t hours, uint8_t minutes, uint8_t seconds, uint8_t* field8);
