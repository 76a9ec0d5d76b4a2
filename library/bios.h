// BIOS: one wrapper per BIOS video and keyboard function the library uses.
#pragma once

#include <cstdint>

#include "library/host.h"

[[nodiscard]] bool BIOS_KB_POLL(Key* key);  // takes a waiting key; never waits
[[nodiscard]] bool BIOS_KB_TEST();          // is a key waiting
Key BIOS_KB_READ();                         // 16h/00h: waits for a key
void BIOS_SET_CURSOR_POS(uint8_t page, uint8_t row, uint8_t column);
void BIOS_GET_CURSOR_POS(uint8_t page, uint8_t* row, uint8_t* column);
void BIOS_GET_VIDEO_MODE(uint8_t* mode, uint8_t* columns, uint8_t* page);
uint16_t BIOS_READ_CHARATTR(uint8_t page);  // attribute in the high byte
void BIOS_WRITE_TTY(uint8_t ch, uint8_t page, uint8_t colour);
