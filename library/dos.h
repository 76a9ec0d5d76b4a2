// DOS: one wrapper per DOS function the library uses. Each forwards to host() and
// gives DOS's results; file functions return the DOS error code (0 for none).
#pragma once

#include <cstdint>

#include "library/host.h"

void DOS_CONSOLE_IO(uint8_t ch);               // 06h output; 0xFF writes nothing
void DOS_STRING_OUT(const char* dollar_text);  // 09h; stops before the '$'
void DOS_CHAR_OUT(uint8_t ch);                 // 02h
void DOS_GETTIME(DosTime* time);               // 2Ch
void DOS_GETDATE(DosDate* date);               // 2Ah
uint8_t DOS_GETDFTDR();                        // 19h: 0 = A
// 47h: drive 0 is the default drive, 1 = A, ...; dir64 gets at most 64 bytes with NUL.
[[nodiscard]] DosError DOS_GETDFTDIR(uint8_t drive, char* dir64);
uint16_t DOS_VERSION();                    // 30h: AL major, AH minor
[[noreturn]] void DOS_EXIT(uint8_t code);  // 4Ch
const uint8_t* DOS_COMMAND_TAIL();         // PSP:80h, 128 bytes; null: did not fit

[[nodiscard]] DosError DOS_OPEN_HANDLE(const char* asciiz_name, uint8_t access, int16_t* handle);
[[nodiscard]] DosError DOS_CREATE_HANDLE(const char* asciiz_name, uint16_t attributes,
                                         int16_t* handle);
[[nodiscard]] DosError DOS_DELETE_FILE(const char* asciiz_name);
[[nodiscard]] DosError DOS_POSITION_HANDLE(int16_t handle, uint8_t method, uint32_t offset,
                                           uint32_t* position);
[[nodiscard]] DosError DOS_READ_HANDLE(int16_t handle, void* buffer, uint16_t count,
                                       uint16_t* bytes_read);
[[nodiscard]] DosError DOS_WRITE_HANDLE(int16_t handle, const void* buffer, uint16_t count,
                                        uint16_t* bytes_written);
[[nodiscard]] DosError DOS_CLOSE_HANDLE(int16_t handle);
// Not DOS functions: what a program on this host needs to keep its files apart.
// True when the name leads to the file open on the handle (creating it would empty
// it); the output being written, removed if a signal ends the process; the end of
// that watch, with the output deleted when remove is set (see host.h).
[[nodiscard]] bool DOS_SAME_FILE(const char* asciiz_name, int16_t handle);
void DOS_WATCH_OUTPUT(const char* asciiz_name, int16_t handle);
void DOS_RELEASE_OUTPUT(bool remove);
// 4Bh: subfunction 0 loads and runs the program and waits for it to end.
[[nodiscard]] DosError DOS_EXEC(uint8_t subfunction, const char* asciiz_path,
                                const ExecBlock* block);

// 35h for interrupt 0xE1: the vector, 0 when no voice driver is resident.
uint32_t DOS_GETVECTOR(uint8_t interrupt_number);
// INT n; only 0xE1 exists. False when the call could not be completed.
[[nodiscard]] bool DOS_SOFT_INT(uint8_t interrupt_number, IntRegs* regs);
