// The host interface of the loadable speech module zedera.so: the entry table in slot
// order and each entry under its own name. Include it in a host and look the names up
// with dlsym. Texts and names are NUL-terminated; result words are overwritten.
#pragma once

#include <cstdint>

// The module is built with hidden visibility; these are the names it exports.
#pragma GCC visibility push(default)
extern "C" {

// Every slot of the table: the entry's pointer arguments in the order it lists them
// (result word first where there is one). Arguments it does not take may be null.
using ZederaEntry = void (*)(void* first, void* second);

// Speaks the text: at most 80 characters, up to its NUL.
void FAR_TALK(const char* text);
// Speaks a string of driver phoneme codes, ended by its NUL or '$' within 80
// characters, else after the 80th. The string is only read.
void FAR_PHONETIC(const char* phonemes);
// Links the voice driver, starting its program when none is resident: 0, or 0xFFFF.
void FAR_OPEN_TALK(uint16_t* result);
// Closes the module and releases a driver it started.
void FAR_CLOSE_TALK(void);
// Loads an exception file: 0, or the DOS error code of the failed open.
void FAR_LOAD_EXCEPTION(uint16_t* result, const char* file_name);
// Pass the word's value on to the driver, unchecked.
void FAR_SET_VRATE(const uint16_t* rate);
void FAR_SET_VPITCH(const uint16_t* pitch);
// The driver program to start next time (at most 81 characters); empty: VOICE.EXE.
void FAR_SET_VNAME(const char* file_name);

// Slot 0 FAR_TALK, 1 FAR_PHONETIC, 2 FAR_OPEN_TALK, 3 FAR_CLOSE_TALK,
// 4 FAR_LOAD_EXCEPTION, 5 FAR_SET_VRATE, 6 FAR_SET_VPITCH, 7 FAR_SET_VNAME.
extern const ZederaEntry zedera_entry_table[8];

}  // extern "C"
#pragma GCC visibility pop

enum class ZederaSlot : uint8_t {
  TALK = 0,
  PHONETIC = 1,
  OPEN_TALK = 2,
  CLOSE_TALK = 3,
  LOAD_EXCEPTION = 4,
  SET_VRATE = 5,
  SET_VPITCH = 6,
  SET_VNAME = 7,
};
inline constexpr int kZederaEntryCount = 8;

// For hosts that link the module's code in process (zedera_core) and for tests: all of
// the module's static state back to what it is when the module is loaded, by the
// reset of each file that keeps some. Not an entry of the module; a driver the module
// started is not released, so close it first.
void reset_zedera();
