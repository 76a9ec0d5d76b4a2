// DOS: one wrapper per DOS function, each forwarding to the host seam.
#include "library/dos.h"

#include <cstdlib>

namespace {

constexpr uint8_t kVoiceInterrupt = 0xE1;
// What 35h gives for a set voice-driver vector; nobody reads the address itself.
constexpr uint32_t kVoiceVector = 0xE1000000;
// The largest count that the 16-bit parameter of write_stdout can carry.
constexpr uint16_t kChunk = 0xFFFF;

}  // namespace

void DOS_CONSOLE_IO(uint8_t ch) {
  if (ch == 0xFF) {
    return;  // 0xFF in DL asks 06h for a key instead
  }
  host().write_stdout(&ch, 1);
}

// Only a '$' ends the text; a NUL is written like any other byte, so the caller must supply the
// '$' or the scan runs past the string. Long text goes out in pieces: 65,536 characters are
// written as 65,535 and then 1.
void DOS_STRING_OUT(const char* dollar_text) {
  const auto* text = reinterpret_cast<const uint8_t*>(dollar_text);
  uint16_t count = 0;
  while (text[count] != '$') {
    // Tested before the increment, because one more step would wrap the 16-bit count to 0 and lose
    // the piece.
    if (count == kChunk) {
      host().write_stdout(text, count);
      text += count;
      count = 0;
      continue;
    }
    ++count;
  }
  // Text that begins with '$' makes no host call.
  if (count > 0) {
    host().write_stdout(text, count);
  }
}

// Unlike DOS_CONSOLE_IO, this writes 0xFF as an ordinary byte.
void DOS_CHAR_OUT(uint8_t ch) { host().write_stdout(&ch, 1); }

void DOS_GETTIME(DosTime* time) { *time = host().get_time(); }

void DOS_GETDATE(DosDate* date) { *date = host().get_date(); }

uint8_t DOS_GETDFTDR() { return host().current_drive(); }

DosError DOS_GETDFTDIR(uint8_t drive, char* dir64) {
  return host().current_directory(drive, dir64);
}

uint16_t DOS_VERSION() { return host().version(); }

// The fake host leaves by throwing FakeExit, so this function must not become noexcept.
void DOS_EXIT(uint8_t code) {
  host().exit(code);
  std::abort();  // every host's exit ends the process or unwinds; never reached
}

const uint8_t* DOS_COMMAND_TAIL() { return host().command_tail(); }

DosError DOS_OPEN_HANDLE(const char* asciiz_name, uint8_t access, int16_t* handle) {
  return host().open_handle(asciiz_name, access, handle);
}

DosError DOS_CREATE_HANDLE(const char* asciiz_name, uint16_t attributes, int16_t* handle) {
  return host().create_handle(asciiz_name, attributes, handle);
}

DosError DOS_DELETE_FILE(const char* asciiz_name) { return host().delete_file(asciiz_name); }

// For methods 1 and 2 a backward move is passed as its 32-bit two's complement: -10 is 0xFFFFFFF6.
DosError DOS_POSITION_HANDLE(int16_t handle, uint8_t method, uint32_t offset, uint32_t* position) {
  return host().position_handle(handle, method, offset, position);
}

DosError DOS_READ_HANDLE(int16_t handle, void* buffer, uint16_t count, uint16_t* bytes_read) {
  return host().read_handle(handle, buffer, count, bytes_read);
}

// Code 0 does not mean that everything was written; the caller must compare bytes_written with
// count.
DosError DOS_WRITE_HANDLE(int16_t handle, const void* buffer, uint16_t count,
                          uint16_t* bytes_written) {
  return host().write_handle(handle, buffer, count, bytes_written);
}

DosError DOS_CLOSE_HANDLE(int16_t handle) { return host().close_handle(handle); }

bool DOS_SAME_FILE(const char* asciiz_name, int16_t handle) {
  return host().same_file(asciiz_name, handle);
}

void DOS_WATCH_OUTPUT(const char* asciiz_name, int16_t handle) {
  host().watch_output(asciiz_name, handle);
}

void DOS_RELEASE_OUTPUT(bool remove) { host().release_output(remove); }

DosError DOS_EXEC(uint8_t subfunction, const char* asciiz_path, const ExecBlock* block) {
  if (subfunction != 0) {
    return 1;  // overlays do not exist on this host: invalid function
  }
  return host().exec(asciiz_path, block);
}

// Callers may only test the result against 0; the nonzero value is a marker and not a usable
// address.
uint32_t DOS_GETVECTOR(uint8_t interrupt_number) {
  if (interrupt_number != kVoiceInterrupt) {
    return 0;
  }
  return host().voice_vector_set() ? kVoiceVector : 0;
}

bool DOS_SOFT_INT(uint8_t interrupt_number, IntRegs* regs) {
  // Returns before regs is touched, so the caller's registers stay as they were.
  if (interrupt_number != kVoiceInterrupt) {
    return false;
  }
  return host().voice_call(regs);
}
