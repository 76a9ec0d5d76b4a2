// The output writer (first cut: every routine present, bodies to follow).
#include "compiler/writer.h"

void WRITE_STATEMENT() {}
void WRITE_ERROR_LINE() {}
bool PUT_OUTPUT(const uint8_t* bytes, uint16_t count) {
  (void)bytes;
  (void)count;
  return true;
}
bool FLUSH_OUTPUT() { return true; }
void WRITE_LINE(const uint8_t* text, uint16_t length) {
  (void)text;
  (void)length;
}
void reset_writer() {}
