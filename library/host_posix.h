// The POSIX host: every DOS and BIOS service of host.h on Linux and other POSIX
// systems, one service per file (host_posix_names.cc, _files, _terminal, _keys,
// _clock, _exec, _voice). Declared here so that test hosts can derive from it and
// share its key decoding; only the host_posix*.cc files include system headers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "library/host.h"

// The DOS error code of a host errno value for open, read, write, seek, close and
// delete: missing file 2, missing directory 3, no descriptors 4, permission, read-only
// file system or a directory 5, bad descriptor 6, out of memory 8, anything else 5.
DosError dos_error_of_errno(int host_errno);
// The same for load-and-execute: missing 2, permission 5, not an executable 11,
// out of memory 8, missing directory 3, anything else 5.
DosError dos_exec_error_of_errno(int host_errno);

// Makes sure descriptors 0, 1 and 2 are open, on /dev/null where they were closed.
// Every program of the project calls it first in main: a file opened later would
// otherwise take one of them and get the console's text or be read as the keyboard.
// Ends the process with 2 when /dev/null cannot be opened.
void open_standard_descriptors();

// Whether a program argument is plainly a host path, to be turned into a DOS name: it
// has a '/' after its first character, and the part before its last '/' is an
// existing directory or, for a word that starts with '/', its first component is.
// "/S/K", "/SK" and "PROG/S" (PROG no directory) stay switches.
bool is_host_path(const char* word);

// The BIOS key of a complete terminal escape sequence (ESC, '[' or 'O', parameter
// bytes, final byte): the arrows, Home, End, Insert, Delete, Page Up and Page Down
// become their extended keys; any other sequence is an extended key of scan code 0.
Key key_of_escape(const uint8_t* sequence, uint16_t length);

// Where the key decoding reads the bytes after the first of a key.
class KeySource {
 public:
  static constexpr int kNoKeyByte = -1;
  virtual ~KeySource() = default;
  // The next byte, waiting at most timeout_ms; kNoKeyByte when none came in time or
  // the input ended.
  virtual int next_byte(int timeout_ms) = 0;
};

// The BIOS key of a byte as a terminal sends it: CR and LF are Enter, DEL and 8
// Backspace, ESC alone the Esc key, ESC '[' or ESC 'O' and the rest of the
// sequence (read from more) an extended key as key_of_escape gives it, ESC and any
// other byte (Alt and a key) an extended key of scan code 0; any other byte itself.
Key terminal_key(uint8_t first, KeySource& more);

// The line ends of input that is not a terminal: an LF right after a CR belongs to
// the CR and is dropped.
class LineEnds {
 public:
  // True when byte is such an LF; every byte passes through here in order.
  bool drop(uint8_t byte);
  // The input ended: the next byte follows no CR.
  void reset() { after_cr_ = false; }

 private:
  bool after_cr_ = false;
};

// The voice driver's socket (host_posix_voice.cc), for the host layer, the driver
// program and the tools and tests that talk to it.
inline constexpr size_t kVoiceSocketPathSize = 108;  // a socket address's path, NUL included
using VoiceSocketPath = std::array<char, kVoiceSocketPathSize>;

enum class VoicePlace : uint8_t {
  kFound,         // the path is given
  kTooLong,       // the path does not fit a socket address
  kUnsafeFolder,  // the user's socket folder is a link, another user's, or not 0700
  kNoFolder,      // the user's socket folder is missing and could not be made
};

// Where this user's voice driver listens: $ZEDERA_VOICE_SOCKET when it is set and not
// empty; else $XDG_RUNTIME_DIR/zedera-voice.sock when that names a folder (not a
// link) of this user with mode 0700; else <home>/.zedera-voice/socket, whose folder
// must be this user's, mode 0700, not a link (with make_folder a missing one is made
// so). home is the user's home folder from the user database (not $HOME) but for
// tests; a user without one has no place (kNoFolder).
[[nodiscard]] VoicePlace voice_socket_path(bool make_folder, VoiceSocketPath* path,
                                           const char* home = nullptr);
// What went wrong, for a message: "is not a folder of this user with mode 0700 ...".
const char* voice_place_text(VoicePlace place);

// A connection to the socket at asciiz_path whose listener is this same user
// (SO_PEERCRED): the descriptor (close-on-exec), or -1 when none listens there or the
// listener is another user.
[[nodiscard]] int connect_voice_socket(const char* asciiz_path);

// The driver's end. Takes the name asciiz_path for this process: a lock beside it
// (asciiz_path and ".lock") held for as long as the process keeps *lock_fd, so that
// a second driver gives way (EADDRINUSE) while a socket left by a driver that died is
// replaced. Gives the bound, non-blocking socket (not yet listening), or -1 with the
// reason in errno.
[[nodiscard]] int bind_voice_socket(const char* asciiz_path, int* lock_fd);
// Gives the name up: removes the socket file and the lock file and lets the lock go,
// so that a new driver can take the name while this one still serves the hosts it has.
void unbind_voice_socket(const char* asciiz_path, int lock_fd);

class PosixHost : public Host {
 public:
  PosixHost();
  ~PosixHost() override;

  // Builds the command tail from the program's arguments as DOS would: a blank,
  // the arguments joined by single blanks, CR, with each host path (is_host_path)
  // in its DOS form ('\\' for '/'). A line of more than 126 characters is refused:
  // command_tail() then gives null.
  void set_arguments(int argc, const char* const* argv);
  // For tests: reach the voice driver at this socket path instead of the one
  // voice_socket_path gives. Empty restores that.
  void set_voice_socket_path(const char* asciiz_path);

  uint16_t version() override;
  const uint8_t* command_tail() override;
  [[noreturn]] void exit(uint8_t code) override;
  void write_stdout(const uint8_t* bytes, uint16_t count) override;
  void write_tty(uint8_t ch) override;
  void get_cursor(uint8_t* row, uint8_t* column) override;
  void set_cursor(uint8_t row, uint8_t column) override;
  uint8_t video_mode() override;
  bool key_waiting() override;
  Key read_key() override;
  DosDate get_date() override;
  DosTime get_time() override;
  uint8_t current_drive() override;
  DosError current_directory(uint8_t drive, char* dir64) override;
  DosError open_handle(const char* asciiz_name, uint8_t access, int16_t* handle) override;
  DosError create_handle(const char* asciiz_name, uint16_t attributes, int16_t* handle) override;
  DosError delete_file(const char* asciiz_name) override;
  DosError position_handle(int16_t handle, uint8_t method, uint32_t offset,
                           uint32_t* position) override;
  DosError read_handle(int16_t handle, void* buffer, uint16_t count, uint16_t* bytes_read) override;
  DosError write_handle(int16_t handle, const void* buffer, uint16_t count,
                        uint16_t* bytes_written) override;
  DosError close_handle(int16_t handle) override;
  bool same_file(const char* asciiz_name, int16_t handle) override;
  void watch_output(const char* asciiz_name, int16_t handle) override;
  void release_output(bool remove) override;
  DosError exec(const char* asciiz_path, const ExecBlock* block) override;
  bool voice_vector_set() override;
  bool voice_call(IntRegs* regs) override;

 protected:
  // Where the screen's bytes go: standard error.
  virtual void put_screen(const uint8_t* bytes, uint16_t count);
  // Keeps the cursor as the teletype output moves it.
  void track_cursor(uint8_t ch);

  std::array<uint8_t, 128> tail_{};
  bool tail_fits_ = true;
  uint8_t cursor_row_ = 0;
  uint8_t cursor_column_ = 0;
  int voice_socket_ = -1;  // the module keeps one connection while the driver answers

 private:
  Key next_key(bool wait);
  bool voice_connect();
  void voice_disconnect();

  int stdout_terminal_ = -1;  // unknown, no (0) or yes (1)
  bool key_pending_ = false;  // a key that key_waiting() has taken from the input
  Key pending_key_{};
  LineEnds line_ends_;             // standard input that is not a terminal
  VoiceSocketPath voice_path_{};   // empty: where voice_socket_path says
  bool voice_unanswered_ = false;  // the driver left a call unanswered
};

// The POSIX host that host() gives when no test host is in place; a program sets
// its arguments on it.
PosixHost& posix_host();
