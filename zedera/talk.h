// TALK: the voice driver link (talk_link.cc), the text-to-phoneme translator
// (talk.cc), the exception dictionary and its loader (talk_exceptions.cc) and the
// built-in pronunciation tables (talk_rules.cc). ZEDERA (zedera.cc) calls it; all
// state is static and the module is not re-entrant.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "library/host.h"
#include "library/voice_wire.h"
#include "zedera/rules_format.h"

// --- driver link -------------------------------------------------------------

inline constexpr uint8_t kVoiceInterrupt = 0xE1;  // its functions: library/voice_wire.h

// The driver path: at most 81 characters, then a byte that is always NUL.
inline constexpr uint16_t kDriverPathChars = 81;
inline constexpr uint16_t kDriverPathSize = kDriverPathChars + 1;

// Links the driver (FIND_VOICE). On success empties the exception dictionary when the
// module was closed, opens the module and gives true. On failure gives false and
// changes nothing else.
[[nodiscard]] bool OPEN_TALK();
// Closes the module, throws away a pending word and the phoneme buffer, and releases
// the driver when this module started it. Never fails; the dictionary stays. In
// talk.cc: it calls discard_pending_word, then close_talk_link.
void CLOSE_TALK();
// Sets the closed flag and releases the driver when this module started it.
void close_talk_link();
// While open: the driver's set rate or set pitch with the value, unchecked.
void SET_VRATE(uint16_t value);
void SET_VPITCH(uint16_t value);
// Copies the NUL-terminated name (at most 81 bytes, its NUL included) into the driver
// path, open or closed. An empty name makes the next start use "VOICE.EXE" again.
void SET_VNAME(const char* asciiz_name);
// True when a voice driver answers identify, after starting the driver program at most
// once when none is resident.
[[nodiscard]] bool FIND_VOICE();

// The closed flag: true until a successful OPEN_TALK and again after CLOSE_TALK.
[[nodiscard]] bool talk_closed();
// The driver's speak function on a '$'-terminated string; an ignored call is not noticed.
void speak_phonemes(const uint8_t* dollar_text);
// The current driver path (for tests).
[[nodiscard]] const std::array<char, kDriverPathSize>& driver_path();
// Back to the state at load: closed, no driver started, the default driver path. A
// driver the module started is not released (close first).
void reset_talk_link();

// --- translator --------------------------------------------------------------

inline constexpr uint16_t kWordCapacity = 127;
inline constexpr uint16_t kPhonemeCapacity = 126;  // characters before the closing '$'

// Takes one character of text: gathers words and speaks each finished word and each
// separator. A carriage return ends a pending word. Does nothing while closed.
void TALK(uint8_t ch);
// Translates the pending word (dictionary first, then the rules) and sends it. The
// caller empties the word buffer afterwards.
void SAY_WORD();
// Appends the rule translation of the word to the phoneme buffer, stopping when the
// buffer holds 126 characters. Characters outside the word read as 0.
void APPLY_RULES(std::span<const uint8_t> word);
// Appends an exception translation without its '$' characters, then one blank when
// there is room.
void APPLY_XLATION(std::span<const uint8_t> translation);
// Hands a non-empty phoneme buffer to the driver, then empties it.
void SEND_PHONEMES();
// Empties the word and phoneme buffers without speaking (CLOSE_TALK).
void discard_pending_word();
// How many word characters are pending (for tests).
[[nodiscard]] uint8_t pending_word_length();
// Back to the state at load: no pending word, an empty phoneme buffer.
void reset_translator();

// For tools: the phonemes SAY_WORD would send for one word (at most 127 characters;
// bit 7 cleared and a-z upper-cased as TALK does), by the dictionary when
// use_dictionary and it has the word, else by the rules. Calls no driver and needs no
// open module. Writes at most out.size() characters, without '$', and gives how many.
[[nodiscard]] uint16_t translate_word(std::span<const uint8_t> word, bool use_dictionary,
                                      std::span<uint8_t> out);

// --- exception dictionary ----------------------------------------------------

inline constexpr uint16_t kExceptionEntryBytes = 4096;
inline constexpr uint16_t kExceptionsSize = kExceptionEntryBytes + 2;  // with the end mark
inline constexpr uint16_t kXlationsSize = 8192;
inline constexpr uint16_t kExceptionReadBlock = 512;

// Replaces the dictionary with the entries of the named file (name used exactly as
// given). Gives 0, or the DOS error code of the failed open (the dictionary is then
// empty).
[[nodiscard]] DosError LOAD_EXCEPTION(const char* asciiz_name);
// Parses the whole open file into EXCEPTIONS and XLATIONS from offset 0 of both.
void READ_EXCEPTIONS(int16_t handle);
// Writes the end mark at offset 0 of EXCEPTIONS.
void empty_exceptions();
// The translation of the first entry whose key is the word, or an empty span.
[[nodiscard]] std::span<const uint8_t> find_exception(std::span<const uint8_t> word);
// Back to the state at load: both areas zero, an empty dictionary.
void reset_exceptions();
// The two areas, read-only (for tests and tools).
[[nodiscard]] const std::array<uint8_t, kExceptionsSize>& exceptions_area();
[[nodiscard]] const std::array<uint8_t, kXlationsSize>& xlations_area();

// --- built-in tables ---------------------------------------------------------

// The table bytes of rules_format.h and where their parts begin.
[[nodiscard]] std::span<const uint8_t> rules_bytes();
[[nodiscard]] const RulesLayout& rules_layout();
