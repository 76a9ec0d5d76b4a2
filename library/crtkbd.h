// CRTKBD: console output (DOS standard output and the BIOS screen) and edited
// keyboard line input.
#pragma once

#include <cstdint>

#include "library/bios.h"

void DOS_STRDISP_CNT(const uint8_t* text, int16_t length);  // each byte through DOS 06h
void CHDISP(uint8_t ch);                                    // BIOS teletype at the cursor
void STRDISP(const char* dollar_text);                      // each byte through CHDISP
void STRDISP_CNT(const uint8_t* text, int16_t length);
void GET_CURSOR_POS(uint8_t* row, uint8_t* column);
void SET_CURSOR_POS(uint8_t row, uint8_t column);
[[nodiscard]] bool KB_POLL(Key* key);
// An edited line: the typed characters, CR, LF. Gives the length including CR LF,
// or -1 when size is 2 or less.
int16_t KB_READ(uint8_t* buffer, int16_t size);
