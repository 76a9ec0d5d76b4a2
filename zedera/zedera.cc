// ZEDERA: the entry table and one wrapper per entry. Each wrapper takes the host's
// arguments apart, calls the TALK operation and writes the result word where there is
// one; the work and all state are in TALK.

#include "zedera/zedera.h"

#include <array>
#include <cstdint>

#include "zedera/talk.h"

namespace {

constexpr uint16_t kTextLimit = 80;  // characters of a text or phoneme string taken
constexpr uint16_t kOpenFailed = 0xFFFF;

// FAR_PHONETIC's copy of the codes and their '$'; used only during the call.
std::array<uint8_t, kTextLimit + 1> phonetic_buffer{};

void slot_talk(void* first, void*) { FAR_TALK(static_cast<const char*>(first)); }
void slot_phonetic(void* first, void*) { FAR_PHONETIC(static_cast<const char*>(first)); }
void slot_open_talk(void* first, void*) { FAR_OPEN_TALK(static_cast<uint16_t*>(first)); }
void slot_close_talk(void*, void*) { FAR_CLOSE_TALK(); }
void slot_load_exception(void* first, void* second) {
  FAR_LOAD_EXCEPTION(static_cast<uint16_t*>(first), static_cast<const char*>(second));
}
void slot_set_vrate(void* first, void*) { FAR_SET_VRATE(static_cast<const uint16_t*>(first)); }
void slot_set_vpitch(void* first, void*) { FAR_SET_VPITCH(static_cast<const uint16_t*>(first)); }
void slot_set_vname(void* first, void*) { FAR_SET_VNAME(static_cast<const char*>(first)); }

}  // namespace

extern "C" {

// The characters up to the NUL or the 80th, then a carriage return, which speaks the
// last word: every word has reached the driver when the call returns.
void FAR_TALK(const char* text) {
  for (uint16_t i = 0; i < kTextLimit && text[i] != '\0'; ++i) {
    TALK(static_cast<uint8_t>(text[i]));
  }
  TALK(0x0D);
}

// Not translated. Only while the module is open. The codes are copied into the
// module's own buffer with the '$' after them: the host's string is never written,
// so it may be read-only memory.
void FAR_PHONETIC(const char* phonemes) {
  if (talk_closed()) return;
  uint16_t end = 0;
  while (end < kTextLimit && phonemes[end] != '\0' && phonemes[end] != '$') {
    phonetic_buffer[end] = static_cast<uint8_t>(phonemes[end]);
    ++end;
  }
  phonetic_buffer[end] = '$';
  speak_phonemes(phonetic_buffer.data());
}

void FAR_OPEN_TALK(uint16_t* result) {
  *result = 0;
  if (!OPEN_TALK()) *result = kOpenFailed;
}

void FAR_CLOSE_TALK(void) { CLOSE_TALK(); }

// The name is used exactly as given: no default directory or extension.
void FAR_LOAD_EXCEPTION(uint16_t* result, const char* file_name) {
  *result = 0;
  if (DosError err = LOAD_EXCEPTION(file_name)) *result = err;
}

void FAR_SET_VRATE(const uint16_t* rate) { SET_VRATE(*rate); }

void FAR_SET_VPITCH(const uint16_t* pitch) { SET_VPITCH(*pitch); }

void FAR_SET_VNAME(const char* file_name) { SET_VNAME(file_name); }

const ZederaEntry zedera_entry_table[kZederaEntryCount] = {
    slot_talk,           slot_phonetic,  slot_open_talk,  slot_close_talk,
    slot_load_exception, slot_set_vrate, slot_set_vpitch, slot_set_vname,
};

}  // extern "C"

void reset_zedera() {
  reset_talk_link();
  reset_translator();
  reset_exceptions();
}
