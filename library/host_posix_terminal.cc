// The POSIX host's console: standard output, the screen on standard error with
// its cursor, and the keyboard on standard input, raw only while a key is awaited
// on a terminal. What the bytes of a key mean is decided in host_posix_keys.cc.
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "library/host_posix.h"

namespace {

constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr Key kEnterKey{13, 0x1C};

void write_all(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;  // a console that is gone takes nothing more
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
}

// The terminal state to restore, kept where a signal handler can reach it.
struct termios saved_terminal;
struct termios raw_terminal;
volatile sig_atomic_t raw_active = 0;

constexpr std::array<int, 6> kRawSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP};
std::array<struct sigaction, kRawSignals.size()> previous_actions;
std::array<bool, kRawSignals.size()> handler_installed;

// A signal during a raw wait: put the terminal back and let the signal do what it
// did before. A stop keeps the handler and makes the terminal raw again on resume.
void restore_terminal_on_signal(int signal_number) {
  const int saved_errno = errno;
  if (raw_active) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
  }
  for (size_t i = 0; i < kRawSignals.size(); ++i) {
    if (kRawSignals[i] != signal_number) {
      continue;
    }
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    if (signal_number == SIGTSTP) {
      struct sigaction stop {};
      stop.sa_handler = SIG_DFL;
      sigemptyset(&stop.sa_mask);
      struct sigaction ours {};
      ::sigaction(SIGTSTP, &stop, &ours);
      ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
      ::raise(SIGTSTP);
      ::sigaction(SIGTSTP, &ours, nullptr);
      if (raw_active) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw_terminal);
      }
    } else {
      ::sigaction(signal_number, &previous_actions[i], nullptr);
      handler_installed[i] = false;
      ::raise(signal_number);  // delivered with the old action when the handler returns
    }
  }
  errno = saved_errno;
}

void install_handlers() {
  for (size_t i = 0; i < kRawSignals.size(); ++i) {
    handler_installed[i] = false;
    struct sigaction old {};
    if (::sigaction(kRawSignals[i], nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
      continue;  // an ignored signal cannot end the wait
    }
    struct sigaction ours {};
    ours.sa_handler = restore_terminal_on_signal;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_RESTART;
    if (::sigaction(kRawSignals[i], &ours, &previous_actions[i]) == 0) {
      handler_installed[i] = true;
    }
  }
}

void remove_handlers() {
  for (size_t i = 0; i < kRawSignals.size(); ++i) {
    if (handler_installed[i]) {
      ::sigaction(kRawSignals[i], &previous_actions[i], nullptr);
      handler_installed[i] = false;
    }
  }
}

// Raw mode for the time one key is awaited: no line editing, no echo, CR as typed.
// Signals stay on so that an interrupt still ends the program, with the terminal
// put back first.
class RawMode {
 public:
  RawMode() {
    if (::tcgetattr(STDIN_FILENO, &saved_terminal) != 0) {
      return;
    }
    raw_terminal = saved_terminal;
    raw_terminal.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw_terminal.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    raw_terminal.c_cc[VMIN] = 1;
    raw_terminal.c_cc[VTIME] = 0;
    install_handlers();
    raw_active = 1;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw_terminal) != 0) {
      raw_active = 0;
      remove_handlers();
      return;
    }
    active_ = true;
  }
  ~RawMode() {
    if (!active_) {
      return;
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_terminal);
    raw_active = 0;
    remove_handlers();
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  bool active_ = false;
};

constexpr int kNoByte = -1;
constexpr int kEndOfInput = -2;

// One byte of standard input: waits up to timeout_ms (-1 for ever). kNoByte when
// none came in time, kEndOfInput at the end or on an error.
int read_input_byte(int timeout_ms) {
  for (;;) {
    pollfd request{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&request, 1, timeout_ms);
    if (ready < 0) {
      if (errno == EINTR) {
        continue;
      }
      return kEndOfInput;
    }
    if (ready == 0) {
      return kNoByte;
    }
    if ((request.revents & POLLNVAL) != 0) {
      return kEndOfInput;
    }
    uint8_t byte = 0;
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) {
      return byte;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    }
    return kEndOfInput;
  }
}

// Standard input as the source of an escape sequence's later bytes.
class InputBytes : public KeySource {
 public:
  int next_byte(int timeout_ms) override {
    const int byte = read_input_byte(timeout_ms);
    return byte < 0 ? kNoKeyByte : byte;
  }
};

}  // namespace

// On a terminal, a control byte other than CR, LF and tab is shown as '^' and a
// letter (ESC as "^[", DEL as "^?"): the script's bytes echoed in messages must not
// drive the user's terminal. Elsewhere the bytes go out exactly as given.
void PosixHost::write_stdout(const uint8_t* bytes, uint16_t count) {
  if (stdout_terminal_ < 0) {
    stdout_terminal_ = ::isatty(STDOUT_FILENO) == 1 ? 1 : 0;
  }
  if (stdout_terminal_ == 0) {
    write_all(STDOUT_FILENO, bytes, count);
    return;
  }
  constexpr uint8_t kTab = 9;
  constexpr uint8_t kDel = 127;
  std::array<uint8_t, 256> shown{};
  size_t length = 0;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t ch = bytes[i];
    if (length + 2 > shown.size()) {
      write_all(STDOUT_FILENO, shown.data(), length);
      length = 0;
    }
    if ((ch < 0x20 && ch != kCr && ch != kLf && ch != kTab) || ch == kDel) {
      shown[length++] = '^';
      shown[length++] = static_cast<uint8_t>(ch ^ 0x40);
    } else {
      shown[length++] = ch;
    }
  }
  write_all(STDOUT_FILENO, shown.data(), length);
}

void PosixHost::put_screen(const uint8_t* bytes, uint16_t count) {
  write_all(STDERR_FILENO, bytes, count);
}

// The cursor as the teletype output moves it. The column is not wrapped: the
// terminal's width is not known, and the line editor only moves back on its row.
void PosixHost::track_cursor(uint8_t ch) {
  constexpr uint8_t kLastRow = 24;
  switch (ch) {
    case kCr:
      cursor_column_ = 0;
      break;
    case kLf:
      if (cursor_row_ < kLastRow) {
        ++cursor_row_;
      }
      break;
    case 8:
      if (cursor_column_ > 0) {
        --cursor_column_;
      }
      break;
    case 7:
      break;
    default:
      if (cursor_column_ < 0xFF) {
        ++cursor_column_;
      }
      break;
  }
}

void PosixHost::write_tty(uint8_t ch) {
  track_cursor(ch);
  put_screen(&ch, 1);
}

void PosixHost::get_cursor(uint8_t* row, uint8_t* column) {
  *row = cursor_row_;
  *column = cursor_column_;
}

// Moves on the same row to the left are written as backspaces; any other move is
// only recorded, as a stream has no way to address the screen.
void PosixHost::set_cursor(uint8_t row, uint8_t column) {
  if (row == cursor_row_) {
    constexpr uint8_t kBackspace = 8;
    while (cursor_column_ > column) {
      put_screen(&kBackspace, 1);
      --cursor_column_;
    }
  }
  cursor_row_ = row;
  cursor_column_ = column;
}

uint8_t PosixHost::video_mode() { return 3; }

// The next key of standard input, or none when wait is false and no byte is there.
// A terminal is raw only for this call; elsewhere each byte is a key, CR and LF are
// Enter (an LF after a CR is dropped) and the end of the input is Enter.
Key PosixHost::next_key(bool wait) {
  if (::isatty(STDIN_FILENO) == 1) {
    RawMode raw;
    const int first = read_input_byte(wait ? -1 : 0);
    if (first == kNoByte) {
      return Key{0, 0};
    }
    if (first == kEndOfInput) {
      return kEnterKey;
    }
    InputBytes more;
    return terminal_key(static_cast<uint8_t>(first), more);
  }
  for (;;) {
    const int byte = read_input_byte(wait ? -1 : 0);
    if (byte == kNoByte) {
      return Key{0, 0};
    }
    if (byte == kEndOfInput) {
      line_ends_.reset();
      return kEnterKey;
    }
    if (line_ends_.drop(static_cast<uint8_t>(byte))) {
      continue;
    }
    if (byte == kCr || byte == kLf) {
      return kEnterKey;
    }
    return Key{static_cast<uint8_t>(byte), 0};
  }
}

bool PosixHost::key_waiting() {
  if (key_pending_) {
    return true;
  }
  const Key key = next_key(false);
  if (key.ascii == 0 && key.scan == 0) {
    // No byte came (an unknown extended key is dropped as well: it would be ignored).
    return false;
  }
  pending_key_ = key;
  key_pending_ = true;
  return true;
}

Key PosixHost::read_key() {
  if (key_pending_) {
    key_pending_ = false;
    return pending_key_;
  }
  return next_key(true);
}
