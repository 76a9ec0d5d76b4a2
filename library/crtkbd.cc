// CRTKBD: console output through DOS standard output and the BIOS screen, and the
// edited keyboard line input of the prompts.
#include "library/crtkbd.h"

#include "library/dos.h"

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D;
constexpr uint8_t kDefaultColour = 7;

bool is_text_mode(uint8_t mode) { return mode <= 3 || mode == 7; }

uint8_t active_page() {
  uint8_t mode = 0;
  uint8_t columns = 0;
  uint8_t page = 0;
  BIOS_GET_VIDEO_MODE(&mode, &columns, &page);
  return page;
}

// Rubs out the character left of the cursor: one column left, a blank, and back.
void rub_out() {
  uint8_t row = 0;
  uint8_t column = 0;
  GET_CURSOR_POS(&row, &column);
  const uint8_t left = column > 0 ? static_cast<uint8_t>(column - 1) : 0;
  SET_CURSOR_POS(row, left);
  CHDISP(kBlank);
  SET_CURSOR_POS(row, left);
}

}  // namespace

// Writes length bytes of text through DOS direct console output; 0 or less writes
// nothing, and a byte 0xFF is dropped by DOS.
void DOS_STRDISP_CNT(const uint8_t* text, int16_t length) {
  for (int16_t i = 0; i < length; ++i) {
    DOS_CONSOLE_IO(text[i]);
  }
}

// Writes ch at the cursor through the BIOS teletype output. In graphics modes the
// colour is the attribute under the cursor (7 when it is 0) on page 0.
void CHDISP(uint8_t ch) {
  uint8_t mode = 0;
  uint8_t columns = 0;
  uint8_t page = 0;
  BIOS_GET_VIDEO_MODE(&mode, &columns, &page);
  if (is_text_mode(mode)) {
    BIOS_WRITE_TTY(ch, page, 0);
    return;
  }
  auto colour = static_cast<uint8_t>(BIOS_READ_CHARATTR(0) >> 8);
  if (colour == 0) {
    colour = kDefaultColour;
  }
  BIOS_WRITE_TTY(ch, 0, colour);
}

// Writes a '$'-terminated text through CHDISP, without the '$'.
void STRDISP(const char* dollar_text) {
  for (const char* p = dollar_text; *p != '$'; ++p) {
    CHDISP(static_cast<uint8_t>(*p));
  }
}

// Writes length bytes of text through CHDISP; 0 or less writes nothing.
void STRDISP_CNT(const uint8_t* text, int16_t length) {
  for (int16_t i = 0; i < length; ++i) {
    CHDISP(text[i]);
  }
}

void GET_CURSOR_POS(uint8_t* row, uint8_t* column) {
  BIOS_GET_CURSOR_POS(active_page(), row, column);
}

void SET_CURSOR_POS(uint8_t row, uint8_t column) {
  BIOS_SET_CURSOR_POS(active_page(), row, column);
}

// Takes a waiting key if there is one; never waits. The stacked-key queue is
// filled only by routines outside the system, so the BIOS keyboard is asked directly.
bool KB_POLL(Key* key) { return BIOS_KB_POLL(key); }

// Reads an edited line into buffer (size bytes): at most size - 2 typed characters,
// then CR LF. Backspace and Left rub out, Right types a blank, other extended keys
// are ignored; once the line is full only Backspace and Enter count. Gives the
// length with CR LF, or -1 (reading nothing) when size is 2 or less.
int16_t KB_READ(uint8_t* buffer, int16_t size) {
  if (size <= 2) {
    return -1;
  }
  const int16_t room = static_cast<int16_t>(size - 2);
  int16_t typed = 0;
  for (;;) {
    // BIOS_KB_READ waits in the host, so the wait costs no processor time.
    const Key key = BIOS_KB_READ();
    const bool extended = key.ascii == 0;
    const bool full = typed >= room;
    if (!extended && key.ascii == kEnter) {
      buffer[typed] = kEnter;
      buffer[typed + 1] = kLineFeed;
      CHDISP(kEnter);
      CHDISP(kLineFeed);
      return static_cast<int16_t>(typed + 2);
    }
    const bool rub =
        (!extended && key.ascii == kBackspace) || (extended && key.scan == kScanLeft && !full);
    if (rub) {
      if (typed > 0) {
        --typed;
        rub_out();
      }
      continue;
    }
    if (full) {
      continue;
    }
    uint8_t ch = key.ascii;
    if (extended) {
      if (key.scan != kScanRight) {
        continue;
      }
      ch = kBlank;
    }
    CHDISP(ch);
    buffer[typed] = ch;
    ++typed;
  }
}
