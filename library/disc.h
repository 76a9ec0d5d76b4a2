// DISC: expanded file names, the file handle services and the DOS error texts.
// Nothing here prints except ERROR_MSG and FATAL_MSG (on the screen).
#pragma once

#include <cstdint>

#include "library/host.h"

inline constexpr uint16_t kExpandedNameChars = 81;
inline constexpr uint16_t kExpandedNameSize = 82;  // with the NUL

inline constexpr DosError kShortWrite = 14;  // the library's code for a short write
inline constexpr DosError kBadHandle = 6;    // CLOSE of a negative handle

uint16_t LEN_ASCIIZ(const char* asciiz_text);
// Expands a name (ended by any byte at or below blank, or 0x80 and above) into an
// 82-byte buffer: drive, ':', '\', directory, name; at most 81 characters and NUL.
void FNAME_EXPAND(const char* source_name, char* expanded_name);
// FNAME_EXPAND, and whether the name got in whole: false when the expanded name was
// cut at 81 characters or the name holds a control byte or a byte of 0x80 and above
// before its end (a blank or the NUL), so that opening it would reach another file.
[[nodiscard]] bool fname_expand_whole(const char* source_name, char* expanded_name);

[[nodiscard]] DosError OPEN_RO(const char* asciiz_name, int16_t* handle);
[[nodiscard]] DosError OPEN_RW(const char* asciiz_name, int16_t* handle);
[[nodiscard]] DosError CREATE(const char* asciiz_name, uint16_t attributes, int16_t* handle);
[[nodiscard]] DosError DELETE(const char* asciiz_name);
inline constexpr uint32_t kEndOfFile = 0xFFFFFFFF;  // POSITION marker: move to the end
[[nodiscard]] DosError POSITION(int16_t handle, uint32_t offset, uint32_t* position);
[[nodiscard]] DosError WHERE(int16_t handle, uint32_t* position);
[[nodiscard]] DosError READ(int16_t handle, void* buffer, uint16_t count, uint16_t* bytes_read);
[[nodiscard]] DosError WRITE(int16_t handle, const void* buffer, uint16_t count,
                             uint16_t* bytes_written);
[[nodiscard]] DosError CLOSE(int16_t handle);
[[nodiscard]] DosError FILE_SIZE(int16_t handle, uint32_t* size);

// DOS error texts (codes 1-18, else "Error xxxx returned") and critical-error
// texts (1-13, else "Fatal error xxxx returned").
void ERROR_MSG(int16_t code);
void ERROR_TEXT(int16_t code, char* buffer, uint16_t size);
void FATAL_MSG(int16_t code);
void FATAL_TEXT(int16_t code, char* buffer, uint16_t size);
