// The one seam between the system and the machine: each DOS and BIOS service the
// system uses, in DOS terms. The DOS_ and BIOS_ wrappers forward to host(); nothing
// else calls it. host_posix.cc maps the services onto POSIX.
#pragma once

#include <cstdint>

// A DOS error code; 0 means no error.
using DosError = uint16_t;

// DOS function 2Ah.
struct DosDate {
  uint16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t weekday;  // 0 = Sunday
};

// DOS function 2Ch.
struct DosTime {
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint8_t hundredths;
};

// A BIOS key: character code and scan code. Extended keys have ascii 0.
struct Key {
  uint8_t ascii;
  uint8_t scan;
};

// The DOS load-and-execute parameter block (function 4Bh). Pointers are flat.
struct ExecBlock {
  uint16_t environment;      // 0: the program gets a copy of the caller's environment
  const uint8_t* tail;       // length byte, that many characters, CR
  const uint8_t* first_fcb;  // unused on this host
  const uint8_t* second_fcb;
};

// The registers of a software-interrupt call. Only interrupt 0xE1, the voice
// driver, exists on this host.
struct IntRegs {
  uint16_t ax;           // function in AH on entry, answer on return
  uint16_t cx;           // value for set pitch and set rate
  const uint8_t* ds_bx;  // '$'-terminated string for speak
};

struct Host {
  virtual ~Host() = default;

  // 30h: AL major version, AH minor version (DOS 5.0 gives 0x0005).
  virtual uint16_t version() = 0;
  // The command tail of the program segment prefix: a length byte (at most 126),
  // the characters, then CR. 128 bytes. Null when the command line does not fit in
  // 126 characters: it is refused, never cut.
  virtual const uint8_t* command_tail() = 0;
  // 4Ch.
  [[noreturn]] virtual void exit(uint8_t code) = 0;

  // 02h, 06h, 09h: bytes to standard output, exactly as given.
  virtual void write_stdout(const uint8_t* bytes, uint16_t count) = 0;

  // BIOS video: teletype output on the screen (standard error), cursor, mode.
  virtual void write_tty(uint8_t ch) = 0;
  virtual void get_cursor(uint8_t* row, uint8_t* column) = 0;
  virtual void set_cursor(uint8_t row, uint8_t column) = 0;
  virtual uint8_t video_mode() = 0;  // 3 on this host

  // BIOS keyboard (standard input).
  virtual bool key_waiting() = 0;  // 16h/01h, never waits
  virtual Key read_key() = 0;      // 16h/00h, waits for a key

  // 2Ah, 2Ch.
  virtual DosDate get_date() = 0;
  virtual DosTime get_time() = 0;

  // 19h: current drive, 0 = A.
  virtual uint8_t current_drive() = 0;
  // 47h: current directory of a drive (0 default, 1 = A ...) without drive and
  // leading '\', empty for the root; dir64 receives at most 64 bytes with NUL.
  virtual DosError current_directory(uint8_t drive, char* dir64) = 0;

  // File handle services 3Dh, 3Ch, 41h, 42h, 3Fh, 40h, 3Eh.
  virtual DosError open_handle(const char* asciiz_name, uint8_t access, int16_t* handle) = 0;
  virtual DosError create_handle(const char* asciiz_name, uint16_t attributes, int16_t* handle) = 0;
  virtual DosError delete_file(const char* asciiz_name) = 0;
  // method 0 from start, 1 from current, 2 from end; offset is signed for 1 and 2.
  virtual DosError position_handle(int16_t handle, uint8_t method, uint32_t offset,
                                   uint32_t* position) = 0;
  virtual DosError read_handle(int16_t handle, void* buffer, uint16_t count,
                               uint16_t* bytes_read) = 0;
  virtual DosError write_handle(int16_t handle, const void* buffer, uint16_t count,
                                uint16_t* bytes_written) = 0;
  virtual DosError close_handle(int16_t handle) = 0;

  // Whether the name leads to the very file open on the handle (through links, or
  // another name of it): creating it would empty that file. False for a name that
  // leads nowhere.
  virtual bool same_file(const char* asciiz_name, int16_t handle) = 0;
  // The file just created under the name and open on the handle is an output being
  // written: if a signal ends the process before release_output, the file is removed
  // first. Only a regular file to which the name still leads is watched.
  virtual void watch_output(const char* asciiz_name, int16_t handle) = 0;
  // Ends the watch; with remove, deletes the watched file when its name still leads
  // to it. Nothing else is ever deleted: a device, a pipe, or a file put in its place.
  virtual void release_output(bool remove) = 0;

  // 4Bh subfunction 0: run the program and wait for it to end.
  virtual DosError exec(const char* asciiz_path, const ExecBlock* block) = 0;

  // 35h for the voice driver's interrupt: true when its vector is set, i.e. the
  // driver is resident.
  virtual bool voice_vector_set() = 0;
  // INT E1h. False when the call could not be completed (no driver, or it went
  // away): the call was ignored and regs->ax is unchanged.
  virtual bool voice_call(IntRegs* regs) = 0;
};

// The POSIX host unless a test has put another in place.
Host& host();

// Puts a host in place for the lifetime of the object and restores the previous
// one afterwards.
class ScopedHost {
 public:
  explicit ScopedHost(Host& replacement);
  ~ScopedHost();
  ScopedHost(const ScopedHost&) = delete;
  ScopedHost& operator=(const ScopedHost&) = delete;

 private:
  Host* previous_;
};
