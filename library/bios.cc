// BIOS: one wrapper per BIOS video and keyboard function, each forwarding to the
// host seam. There is one display page and one text mode.
#include "library/bios.h"

namespace {

constexpr uint8_t kColumns = 80;
constexpr uint16_t kBlankWithAttribute7 = 0x0720;

}  // namespace

bool BIOS_KB_POLL(Key* key) {
  if (!host().key_waiting()) {
    return false;
  }
  *key = host().read_key();
  return true;
}

bool BIOS_KB_TEST() { return host().key_waiting(); }

Key BIOS_KB_READ() { return host().read_key(); }

void BIOS_SET_CURSOR_POS(uint8_t /*page*/, uint8_t row, uint8_t column) {
  host().set_cursor(row, column);
}

void BIOS_GET_CURSOR_POS(uint8_t /*page*/, uint8_t* row, uint8_t* column) {
  host().get_cursor(row, column);
}

void BIOS_GET_VIDEO_MODE(uint8_t* mode, uint8_t* columns, uint8_t* page) {
  *mode = host().video_mode();
  *columns = kColumns;
  *page = 0;
}

uint16_t BIOS_READ_CHARATTR(uint8_t /*page*/) { return kBlankWithAttribute7; }

void BIOS_WRITE_TTY(uint8_t ch, uint8_t /*page*/, uint8_t /*colour*/) { host().write_tty(ch); }
