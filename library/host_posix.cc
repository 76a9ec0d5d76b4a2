// The POSIX host: the DOS and BIOS services of host.h on Linux. Drive C: is the
// host's root, DOS names are looked up case-insensitively, the screen is standard
// error, the keyboard standard input, and the voice driver a Unix-domain socket.
// The only file of the system that includes POSIX headers.
#include "library/host_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

// ---------------------------------------------------------------------------
// Names

constexpr DosError kErrorFunction = 1;
constexpr DosError kErrorPath = 3;
constexpr DosError kErrorNoHandles = 4;
constexpr DosError kErrorAccess = 5;
constexpr DosError kErrorHandle = 6;
constexpr DosError kErrorMemory = 8;
constexpr DosError kErrorFormat = 11;
constexpr DosError kErrorAccessCode = 12;
constexpr DosError kErrorDrive = 15;

constexpr size_t kHostPathSize = 4096;
constexpr size_t kComponentSize = 256;
constexpr uint8_t kDriveC = 2;  // 0 = A
constexpr size_t kDirectorySize = 64;

// A host path under construction; every append is checked against its buffer.
class HostPath {
 public:
  HostPath() { text_[0] = '\0'; }
  const char* c_str() const { return text_.data(); }
  // The directory to search for the next component: "." for an empty relative path.
  const char* directory() const { return length_ == 0 ? "." : text_.data(); }
  bool append(const char* bytes, size_t count) {
    if (length_ + count + 1 > text_.size()) {
      return false;
    }
    std::memcpy(text_.data() + length_, bytes, count);
    length_ += count;
    text_[length_] = '\0';
    return true;
  }
  // Appends a component with a '/' before it unless the path is empty or the root.
  bool append_component(const char* bytes, size_t count) {
    const bool need_slash = length_ > 0 && !(length_ == 1 && text_[0] == '/');
    return (!need_slash || append("/", 1)) && append(bytes, count);
  }
  size_t length() const { return length_; }
  void truncate(size_t length) {
    length_ = length;
    text_[length_] = '\0';
  }

 private:
  std::array<char, kHostPathSize> text_;
  size_t length_ = 0;
};

bool is_separator(char ch) { return ch == '\\' || ch == '/'; }

char fold(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool same_folded(const char* a, size_t length, const char* asciiz_b) {
  for (size_t i = 0; i < length; ++i) {
    if (asciiz_b[i] == '\0' || fold(a[i]) != fold(asciiz_b[i])) {
      return false;
    }
  }
  return asciiz_b[length] == '\0';
}

enum class Found { kExact, kFolded, kMissing, kUnknown };

// Looks for a component in the path's directory: the exact name first, else the
// first case-insensitive match in byte order (written to match).
Found find_component(const HostPath& path, const char* component, size_t length,
                     std::array<char, kComponentSize>* match) {
  HostPath candidate = path;
  if (!candidate.append_component(component, length)) {
    return Found::kUnknown;
  }
  struct stat info {};
  if (::lstat(candidate.c_str(), &info) == 0) {
    return Found::kExact;
  }
  if (errno != ENOENT || length >= kComponentSize) {
    return Found::kUnknown;
  }
  DIR* dir = ::opendir(path.directory());
  if (dir == nullptr) {
    return Found::kUnknown;
  }
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (same_folded(component, length, entry->d_name) &&
        (!found || std::strcmp(entry->d_name, match->data()) < 0)) {
      std::memcpy(match->data(), entry->d_name, length + 1);
      found = true;
    }
  }
  ::closedir(dir);
  return found ? Found::kFolded : Found::kMissing;
}

// Turns a DOS name into a host path: an optional C:, '\' or '/' between components,
// absolute after a leading separator, else relative to the current directory. Each
// existing component is found exactly or case-insensitively; a missing last one is
// kept as given. Fails with 3 for another drive or a missing directory.
DosError host_path_of(const char* asciiz_name, HostPath* path) {
  const char* p = asciiz_name;
  if (p[0] != '\0' && p[1] == ':') {
    if (fold(p[0]) != 'C') {
      return kErrorPath;
    }
    p += 2;
  }
  if (is_separator(*p) && !path->append("/", 1)) {
    return kErrorAccess;
  }
  while (*p != '\0') {
    while (is_separator(*p)) {
      ++p;
    }
    const char* start = p;
    while (*p != '\0' && !is_separator(*p)) {
      ++p;
    }
    const auto length = static_cast<size_t>(p - start);
    if (length == 0) {
      break;
    }
    while (is_separator(*p)) {
      ++p;
    }
    const bool last = *p == '\0';
    const bool dots = (length == 1 && start[0] == '.') ||
                      (length == 2 && start[0] == '.' && start[1] == '.');
    std::array<char, kComponentSize> match{};
    const Found found = dots ? Found::kExact : find_component(*path, start, length, &match);
    if (found == Found::kMissing && !last) {
      return kErrorPath;
    }
    const bool ok = found == Found::kFolded ? path->append_component(match.data(), length)
                                            : path->append_component(start, length);
    if (!ok) {
      return kErrorAccess;  // longer than any host path: as the host's "name too long"
    }
  }
  return 0;
}

// A read or write that the descriptor's open mode does not allow fails on the host
// as a bad descriptor; DOS refuses it as access denied.
DosError transfer_error(int fd, int host_errno) {
  if (host_errno == EBADF && ::fcntl(fd, F_GETFD) != -1) {
    return kErrorAccess;
  }
  return dos_error_of_errno(host_errno);
}

bool fits_handle(int fd) { return fd >= 0 && fd <= 0x7FFF; }

// Gives a new descriptor to the caller as a DOS handle.
DosError adopt(int fd, int16_t* handle) {
  if (!fits_handle(fd)) {
    ::close(fd);
    return kErrorNoHandles;
  }
  *handle = static_cast<int16_t>(fd);
  return 0;
}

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

// ---------------------------------------------------------------------------
// Keyboard

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCr = 13;
constexpr uint8_t kLf = 10;
constexpr uint8_t kDel = 127;
constexpr Key kEnterKey{13, 0x1C};
constexpr Key kBackspaceKey{8, 0x0E};
constexpr int kEscapeWaitMs = 50;  // the rest of an escape sequence comes at once
constexpr size_t kEscapeMax = 16;

// The terminal state to restore, kept where a signal handler can reach it.
struct termios saved_terminal;
struct termios raw_terminal;
volatile sig_atomic_t raw_active = 0;

constexpr std::array<int, 5> kRawSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};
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

// The key of a terminal byte; after ESC the rest of the sequence is read here.
Key terminal_key(uint8_t first) {
  if (first == kCr || first == kLf) {
    return kEnterKey;
  }
  if (first == kDel || first == 8) {
    return kBackspaceKey;
  }
  if (first != kEsc) {
    return Key{first, 0};
  }
  std::array<uint8_t, kEscapeMax> sequence{};
  uint16_t length = 0;
  sequence[length++] = kEsc;
  const int second = read_input_byte(kEscapeWaitMs);
  if (second < 0) {
    return Key{kEsc, 0x01};  // the Esc key itself
  }
  sequence[length++] = static_cast<uint8_t>(second);
  if (second != '[' && second != 'O') {
    return Key{0, 0};  // Alt and a key: an extended key
  }
  for (;;) {
    const int next = read_input_byte(kEscapeWaitMs);
    if (next < 0) {
      return Key{0, 0};
    }
    if (length < sequence.size()) {
      sequence[length++] = static_cast<uint8_t>(next);
    }
    if (next >= 0x40 && next <= 0x7E) {
      // A final byte ends the sequence; an over-long one is no key we know.
      return length < sequence.size() ? key_of_escape(sequence.data(), length) : Key{0, 0};
    }
  }
}

// ---------------------------------------------------------------------------
// Voice driver

constexpr uint8_t kSpeak = 0x00;
constexpr uint8_t kSetPitch = 0x01;
constexpr uint8_t kSetRate = 0x02;
constexpr uint8_t kIdentify = 0x62;
constexpr uint8_t kRelease = 0x63;
constexpr size_t kVoiceRequestMax = 1024;  // function byte and a speak string with its '$'
constexpr int kVoiceReplySeconds = 10;     // a driver that never answers is gone

bool send_all(int socket_fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = ::send(socket_fd, bytes, count, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool receive_all(int socket_fd, uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = ::recv(socket_fd, bytes, count, 0);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// True while the connection is open: the driver sends nothing unasked, so anything
// readable (its end of the stream included) means it went away.
bool still_connected(int socket_fd) {
  pollfd request{socket_fd, POLLIN, 0};
  const int ready = ::poll(&request, 1, 0);
  return ready == 0;
}

}  // namespace

// ---------------------------------------------------------------------------

DosError dos_error_of_errno(int host_errno) {
  switch (host_errno) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return kErrorPath;
    case EMFILE:
    case ENFILE:
      return kErrorNoHandles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kErrorAccess;
    case EBADF:
      return kErrorHandle;
    case ENOMEM:
      return kErrorMemory;
    default:
      return kErrorAccess;
  }
}

DosError dos_exec_error_of_errno(int host_errno) {
  switch (host_errno) {
    case ENOENT:
      return 2;
    case ENOTDIR:
      return kErrorPath;
    case ENOEXEC:
      return kErrorFormat;
    case ENOMEM:
    case EAGAIN:
    case E2BIG:
      return kErrorMemory;
    default:
      return kErrorAccess;
  }
}

Key key_of_escape(const uint8_t* sequence, uint16_t length) {
  constexpr Key kOther{0, 0};
  if (length < 3 || sequence[0] != kEsc || (sequence[1] != '[' && sequence[1] != 'O')) {
    return kOther;
  }
  const uint8_t final_byte = sequence[length - 1];
  if (length == 3) {
    switch (final_byte) {
      case 'A':
        return Key{0, 0x48};
      case 'B':
        return Key{0, 0x50};
      case 'C':
        return Key{0, 0x4D};
      case 'D':
        return Key{0, 0x4B};
      case 'H':
        return Key{0, 0x47};
      case 'F':
        return Key{0, 0x4F};
      default:
        return kOther;
    }
  }
  if (length == 4 && sequence[1] == '[' && final_byte == '~') {
    switch (sequence[2]) {
      case '1':
      case '7':
        return Key{0, 0x47};
      case '2':
        return Key{0, 0x52};
      case '3':
        return Key{0, 0x53};
      case '4':
      case '8':
        return Key{0, 0x4F};
      case '5':
        return Key{0, 0x49};
      case '6':
        return Key{0, 0x51};
      default:
        return kOther;
    }
  }
  return kOther;
}

PosixHost::PosixHost() {
  tail_[0] = 0;
  tail_[1] = kCr;
}

PosixHost::~PosixHost() { voice_disconnect(); }

void PosixHost::set_arguments(int argc, const char* const* argv) {
  constexpr size_t kTailChars = 126;
  size_t length = 0;
  for (int i = 1; i < argc && length < kTailChars; ++i) {
    tail_[1 + length++] = ' ';
    for (const char* p = argv[i]; *p != '\0' && length < kTailChars; ++p) {
      tail_[1 + length++] = static_cast<uint8_t>(*p);
    }
  }
  tail_[0] = static_cast<uint8_t>(length);
  tail_[1 + length] = kCr;
}

void PosixHost::set_voice_socket_name(const char* name) {
  voice_disconnect();
  size_t i = 0;
  for (; name[i] != '\0' && i + 1 < voice_name_.size(); ++i) {
    voice_name_[i] = name[i];
  }
  voice_name_[i] = '\0';
}

uint16_t PosixHost::version() { return 0x0005; }

const uint8_t* PosixHost::command_tail() { return tail_.data(); }

void PosixHost::exit(uint8_t code) { std::exit(code); }

void PosixHost::write_stdout(const uint8_t* bytes, uint16_t count) {
  write_all(STDOUT_FILENO, bytes, count);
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
    return terminal_key(static_cast<uint8_t>(first));
  }
  for (;;) {
    const int byte = read_input_byte(wait ? -1 : 0);
    if (byte == kNoByte) {
      return Key{0, 0};
    }
    if (byte == kEndOfInput) {
      after_cr_ = false;
      return kEnterKey;
    }
    const bool was_after_cr = after_cr_;
    after_cr_ = byte == kCr;
    if (byte == kLf && was_after_cr) {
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

DosDate PosixHost::get_date() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  return DosDate{static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint8_t>(local.tm_mon + 1),
                 static_cast<uint8_t>(local.tm_mday), static_cast<uint8_t>(local.tm_wday)};
}

DosTime PosixHost::get_time() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  ::localtime_r(&now.tv_sec, &local);
  return DosTime{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                 static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                 static_cast<uint8_t>(now.tv_nsec / 10000000)};
}

uint8_t PosixHost::current_drive() { return kDriveC; }

// The host's current directory without its leading '/', with '\' between the
// components. DOS keeps at most 63 characters; a longer directory (or one the host
// cannot name) is given as its first 62 characters and the byte 0x01, which no
// name on the host matches, so that a relative name in it fails to open (3)
// instead of reaching an ancestor directory, a sibling or the root.
DosError PosixHost::current_directory(uint8_t drive, char* dir64) {
  if (drive != 0 && drive != kDriveC + 1) {
    return kErrorDrive;
  }
  constexpr char kUnnamable = '\x01';
  std::array<char, kHostPathSize> cwd{};
  if (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    dir64[0] = kUnnamable;
    dir64[1] = '\0';
    return 0;
  }
  const char* p = cwd.data();
  if (*p == '/') {
    ++p;
  }
  size_t i = 0;
  for (; p[i] != '\0' && i + 1 < kDirectorySize; ++i) {
    dir64[i] = p[i] == '/' ? '\\' : p[i];
  }
  if (p[i] != '\0') {
    dir64[i - 1] = kUnnamable;
  }
  dir64[i] = '\0';
  return 0;
}

DosError PosixHost::open_handle(const char* asciiz_name, uint8_t access, int16_t* handle) {
  int flags = 0;
  switch (access & 0x07) {
    case 0:
      flags = O_RDONLY;
      break;
    case 1:
      flags = O_WRONLY;
      break;
    case 2:
      flags = O_RDWR;
      break;
    default:
      return kErrorAccessCode;
  }
  HostPath path;
  if (DosError err = host_path_of(asciiz_name, &path)) {
    return err;
  }
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return dos_error_of_errno(errno);
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return kErrorAccess;  // a directory where a file was asked for
  }
  return adopt(fd, handle);
}

DosError PosixHost::create_handle(const char* asciiz_name, uint16_t attributes,
                                  int16_t* handle) {
  HostPath path;
  if (DosError err = host_path_of(asciiz_name, &path)) {
    return err;
  }
  // Attribute bit 0 makes a read-only file; the new handle can still write it.
  const mode_t mode = (attributes & 0x01) != 0 ? 0444 : 0666;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // Creating, a missing entry can only be a directory on the way.
    return errno == ENOENT ? kErrorPath : dos_error_of_errno(errno);
  }
  return adopt(fd, handle);
}

DosError PosixHost::delete_file(const char* asciiz_name) {
  HostPath path;
  if (DosError err = host_path_of(asciiz_name, &path)) {
    return err;
  }
  // Only files are deleted, as on DOS, where a device such as NUL cannot be:
  // a run as root that names /dev/null as its output must not remove it.
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return dos_error_of_errno(errno);
  }
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    return 5;
  }
  if (::unlink(path.c_str()) != 0) {
    return dos_error_of_errno(errno);
  }
  return 0;
}

DosError PosixHost::position_handle(int16_t handle, uint8_t method, uint32_t offset,
                                    uint32_t* position) {
  int whence = SEEK_SET;
  off_t distance = static_cast<off_t>(offset);
  switch (method) {
    case 0:
      break;
    case 1:
      whence = SEEK_CUR;
      distance = static_cast<off_t>(static_cast<int32_t>(offset));
      break;
    case 2:
      whence = SEEK_END;
      distance = static_cast<off_t>(static_cast<int32_t>(offset));
      break;
    default:
      return kErrorFunction;
  }
  const off_t result = ::lseek(handle, distance, whence);
  if (result < 0) {
    return dos_error_of_errno(errno);
  }
  if (result > static_cast<off_t>(0xFFFFFFFF)) {
    return kErrorAccess;  // beyond what a DOS position can hold
  }
  *position = static_cast<uint32_t>(result);
  return 0;
}

DosError PosixHost::read_handle(int16_t handle, void* buffer, uint16_t count,
                                uint16_t* bytes_read) {
  ssize_t n = -1;
  do {
    n = ::read(handle, buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    return transfer_error(handle, errno);
  }
  *bytes_read = static_cast<uint16_t>(n);
  return 0;
}

// Writes as much as the file takes. A full disc is not an error here, as on DOS:
// the call succeeds with the count written, and DISC's WRITE turns it into code 14.
DosError PosixHost::write_handle(int16_t handle, const void* buffer, uint16_t count,
                                 uint16_t* bytes_written) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  uint16_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(handle, bytes + done, static_cast<size_t>(count - done));
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      const bool full = errno == ENOSPC || errno == EDQUOT || errno == EFBIG;
      if (done == 0 && !full) {
        return transfer_error(handle, errno);
      }
      break;
    }
    if (n == 0) {
      break;
    }
    done = static_cast<uint16_t>(done + n);
  }
  *bytes_written = done;
  return 0;
}

DosError PosixHost::close_handle(int16_t handle) {
  if (::close(handle) != 0 && errno != EINTR) {
    return dos_error_of_errno(errno);  // after EINTR the descriptor is closed all the same
  }
  return 0;
}

// Runs the program found by the DOS name lookup with the command tail's words as its
// arguments and this process's environment, and waits for it to end. posix_spawn
// reports a failed start (missing, not permitted, not an executable) to the caller.
DosError PosixHost::exec(const char* asciiz_path, const ExecBlock* block) {
  HostPath path;
  if (DosError err = host_path_of(asciiz_path, &path)) {
    return err;
  }
  constexpr size_t kTailSize = 128;
  constexpr size_t kMaxWords = 64;
  std::array<char, kTailSize> words{};
  std::array<char*, kMaxWords + 2> argv{};
  size_t argc = 0;
  argv[argc++] = const_cast<char*>(path.c_str());
  if (block != nullptr && block->tail != nullptr) {
    const size_t length = block->tail[0] < kTailSize - 1 ? block->tail[0] : kTailSize - 1;
    std::memcpy(words.data(), block->tail + 1, length);
    words[length] = '\0';
    char* p = words.data();
    while (*p != '\0' && argc < kMaxWords + 1) {
      while (*p == ' ' || *p == '\t') {
        *p++ = '\0';
      }
      if (*p == '\0') {
        break;
      }
      argv[argc++] = p;
      while (*p != '\0' && *p != ' ' && *p != '\t') {
        ++p;
      }
    }
  }
  argv[argc] = nullptr;
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) {
    return dos_exec_error_of_errno(spawned);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return 0;
}

// Connects to the driver's socket, "zedera-voice-" and the user id in the abstract
// namespace, and keeps the connection only when the listener is this same user.
bool PosixHost::voice_connect() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  size_t length = 1;  // sun_path[0] stays 0: the abstract namespace
  if (voice_name_[0] != '\0') {
    for (const char* p = voice_name_.data(); *p != '\0'; ++p) {
      address.sun_path[length++] = *p;
    }
  } else {
    constexpr char kPrefix[] = "zedera-voice-";
    for (const char* p = kPrefix; *p != '\0'; ++p) {
      address.sun_path[length++] = *p;
    }
    std::array<char, 12> digits{};
    size_t count = 0;
    for (uid_t uid = ::getuid(); count == 0 || uid != 0; uid /= 10) {
      digits[count++] = static_cast<char>('0' + uid % 10);
    }
    while (count > 0) {
      address.sun_path[length++] = digits[--count];
    }
  }
  const auto address_length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
  int connected = -1;
  do {
    connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), address_length);
  } while (connected != 0 && errno == EINTR);
  ucred peer{};
  socklen_t peer_length = sizeof peer;
  const bool same_user =
      connected == 0 &&
      ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peer_length) == 0 &&
      peer_length == sizeof peer && peer.uid == ::getuid();
  if (!same_user) {
    ::close(fd);
    return false;
  }
  timeval reply_wait{kVoiceReplySeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &reply_wait, sizeof reply_wait);
  voice_socket_ = fd;
  return true;
}

void PosixHost::voice_disconnect() {
  if (voice_socket_ >= 0) {
    ::close(voice_socket_);
    voice_socket_ = -1;
  }
}

bool PosixHost::voice_vector_set() {
  if (voice_socket_ >= 0 && still_connected(voice_socket_)) {
    return true;
  }
  voice_disconnect();
  return voice_connect();
}

// One driver call: the function byte, for speak the string with its '$', for pitch
// and rate the 16-bit value; then the driver's 16-bit answer into AX.
bool PosixHost::voice_call(IntRegs* regs) {
  std::array<uint8_t, kVoiceRequestMax> request{};
  size_t length = 0;
  const auto function = static_cast<uint8_t>(regs->ax >> 8);
  request[length++] = function;
  switch (function) {
    case kSpeak: {
      if (regs->ds_bx == nullptr) {
        return false;
      }
      size_t i = 0;
      while (regs->ds_bx[i] != '$') {
        if (length + 1 >= request.size()) {
          return false;  // too long for one request: the driver never sees it
        }
        request[length++] = regs->ds_bx[i++];
      }
      request[length++] = '$';
      break;
    }
    case kSetPitch:
    case kSetRate:
      request[length++] = static_cast<uint8_t>(regs->cx);
      request[length++] = static_cast<uint8_t>(regs->cx >> 8);
      break;
    case kIdentify:
    case kRelease:
      break;
    default:
      return false;
  }
  if (!voice_vector_set()) {
    return false;
  }
  std::array<uint8_t, 2> reply{};
  if (!send_all(voice_socket_, request.data(), length) ||
      !receive_all(voice_socket_, reply.data(), reply.size())) {
    voice_disconnect();
    return false;
  }
  regs->ax = static_cast<uint16_t>(reply[0] | (reply[1] << 8));
  return true;
}
