// A test host: real files (tests run in a scratch folder), but a captured console,
// a scripted keyboard, a stepping clock, a settable DOS version and injectable
// faults. Test code only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "library/host_posix.h"

class FakeHost : public PosixHost {
 public:
  // 30h as AX gives it: 0x0005 is DOS 5.0, 0x0A01 is DOS 1.10.
  uint16_t version_ax = 0x0005;

  // Everything written to standard output and to the screen (the screen's cursor
  // moves included: one column left is a backspace).
  std::string out;
  std::string screen;

  // Keys, decoded as the POSIX host decodes them: CR or LF is Enter (an LF right
  // after a CR is dropped), 8 and 127 Backspace; "\x1b[D" and "\x1b[C" are the Left
  // and Right arrows, any other ESC '[' or ESC 'O' sequence is another extended key
  // (see key_of_escape), ESC and another byte an extended key of scan code 0, and
  // ESC at the end of the keys the Esc key.
  // When the keys are used up every further key is Enter, so key_waiting() is
  // always true.
  std::string keys;

  // The clock starts here; every get_time() returns the current value and then
  // advances it by clock_step hundredths of a second (wrapping at midnight).
  DosDate date{2026, 12, 20, 0};
  DosTime time{12, 0, 0, 0};
  uint32_t clock_step = 0;

  // Faults. Each hook, when set, is asked first: std::nullopt lets the call run
  // normally, a value ends the call with that result (a hook may set the out
  // parameter, e.g. a short write returns 0 with *bytes_written < count).
  std::function<std::optional<DosError>(const char* name, uint8_t access)> open_fault;
  std::function<std::optional<DosError>(const char* name)> create_fault;
  std::function<std::optional<DosError>(int16_t handle, uint16_t count, uint16_t* bytes_read)>
      read_fault;
  std::function<std::optional<DosError>(int16_t handle, const void* data, uint16_t count,
                                        uint16_t* bytes_written)>
      write_fault;
  std::function<std::optional<DosError>(const char* path)> exec_fault;

  // Set when exit() was called, with its code; exit() then returns by throwing
  // FakeExit so that a test can catch it.
  std::optional<uint8_t> exit_code;

  uint16_t version() override;
  [[noreturn]] void exit(uint8_t code) override;
  void write_stdout(const uint8_t* bytes, uint16_t count) override;
  void write_tty(uint8_t ch) override;
  bool key_waiting() override;
  Key read_key() override;
  DosDate get_date() override;
  DosTime get_time() override;
  DosError open_handle(const char* asciiz_name, uint8_t access, int16_t* handle) override;
  DosError create_handle(const char* asciiz_name, uint16_t attributes, int16_t* handle) override;
  DosError read_handle(int16_t handle, void* buffer, uint16_t count, uint16_t* bytes_read) override;
  DosError write_handle(int16_t handle, const void* buffer, uint16_t count,
                        uint16_t* bytes_written) override;
  DosError exec(const char* asciiz_path, const ExecBlock* block) override;

 protected:
  void put_screen(const uint8_t* bytes, uint16_t count) override;

 private:
  size_t key_position_ = 0;
  LineEnds line_ends_;
};

struct FakeExit {
  uint8_t code;
};
