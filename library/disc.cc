// DISC: expanded file names, the file handle services with their DOS error codes,
// and the texts of DOS error and critical-error codes.
#include "library/disc.h"

#include <array>
#include <cstddef>

#include "library/crtkbd.h"
#include "library/dos.h"
#include "library/format.h"

namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint16_t kDirectorySize = 64;  // what DOS 47h fills, NUL included
constexpr uint8_t kMethodStart = 0;
constexpr uint8_t kMethodCurrent = 1;
constexpr uint8_t kMethodEnd = 2;
constexpr uint8_t kAccessRead = 0;
constexpr uint8_t kAccessReadWrite = 2;

// A name ends at the first byte at or below blank or of 0x80 and above.
bool ends_name(uint8_t ch) { return ch <= kBlank || ch >= 0x80; }

uint8_t upper(uint8_t ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

// Builds an expanded name, never past its 81 characters.
class NameBuilder {
 public:
  explicit NameBuilder(char* destination) : out_(destination) {}
  void put(char ch) {
    if (length_ < kExpandedNameChars) {
      out_[length_++] = ch;
    }
  }
  void put_text(const char* asciiz_text) {
    for (const char* p = asciiz_text; *p != '\0'; ++p) {
      put(*p);
    }
  }
  bool full() const { return length_ >= kExpandedNameChars; }
  uint16_t length() const { return length_; }
  char last() const { return length_ > 0 ? out_[length_ - 1] : '\0'; }
  void drop_last() {
    if (length_ > 0) {
      --length_;
    }
  }
  void finish() { out_[length_] = '\0'; }

 private:
  char* out_;
  uint16_t length_ = 0;
};

// DOS error codes 1-18 (14 is the library's short write) and critical-error codes 1-13.
constexpr std::array<const char*, 18> kErrorTexts = {
    "Invalid function number (from INT 21H)",
    "File not found",
    "Path not found",
    "Too many open files (no handles left)",
    "Access denied",
    "Invalid Handle",
    "Memory control blocks destroyed",
    "Insufficient memory",
    "Invalid Memory block address",
    "Invalid environment",
    "Invalid format",
    "Invalid access code",
    "Invalid data",
    "Short write.  Disc full?",
    "Invalid drive was specified",
    "Attempted to remove current directory",
    "Not same device",
    "No more files",
};

constexpr std::array<const char*, 13> kFatalTexts = {
    "Attempt to write on write protected diskette",
    "Unknown unit",
    "Drive not ready",
    "Unknown command",
    "Data error (CRC)",
    "Bad request structure length",
    "Seek error",
    "Unknown media type",
    "Sector not found",
    "Printer out of paper",
    "Write fault",
    "Read fault",
    "General failure",
};

// The fallback texts: one buffer each, whose four digits the last lookup filled in.
constexpr uint16_t kErrorDigitsAt = 6;   // "Error "
constexpr uint16_t kFatalDigitsAt = 12;  // "Fatal error "
std::array<char, 20> error_fallback = {"Error xxxx returned"};
std::array<char, 26> fatal_fallback = {"Fatal error xxxx returned"};

template <size_t N>
const char* text_of(int16_t code, const std::array<const char*, N>& table, char* fallback,
                    uint16_t digits_at) {
  if (code >= 1 && code <= static_cast<int16_t>(N)) {
    return table[static_cast<size_t>(code - 1)];
  }
  CBHA(static_cast<uint16_t>(code), reinterpret_cast<uint8_t*>(fallback + digits_at), 4);
  return fallback;
}

void show(const char* asciiz_text) {
  STRDISP_CNT(reinterpret_cast<const uint8_t*>(asciiz_text),
              static_cast<int16_t>(LEN_ASCIIZ(asciiz_text)));
}

void copy_text(const char* asciiz_text, char* buffer, uint16_t size) {
  if (size == 0) {
    return;
  }
  uint16_t i = 0;
  for (; i + 1 < size && asciiz_text[i] != '\0'; ++i) {
    buffer[i] = asciiz_text[i];
  }
  buffer[i] = '\0';
}

}  // namespace

// The number of bytes before the NUL (at most 65535).
uint16_t LEN_ASCIIZ(const char* asciiz_text) {
  uint16_t length = 0;
  while (length < 0xFFFF && asciiz_text[length] != '\0') {
    ++length;
  }
  return length;
}

namespace {

// FNAME_EXPAND's steps; gives where the copy of the name stopped in the source.
const uint8_t* expand_name(const char* source_name, char* expanded_name) {
  const auto* p = reinterpret_cast<const uint8_t*>(source_name);
  while (*p == kBlank) {
    ++p;
  }
  NameBuilder out(expanded_name);
  uint8_t drive_letter = 0;
  if (p[0] != '\0' && p[1] == ':') {
    drive_letter = p[0];
    out.put(static_cast<char>(p[0]));
    out.put(':');
    p += 2;
  } else {
    drive_letter = static_cast<uint8_t>('A' + DOS_GETDFTDR());
    out.put(static_cast<char>(drive_letter));
    out.put(':');
  }
  if (*p != '\\') {
    out.put('\\');
  }
  const uint8_t* look = p;
  while (*look != '\0' && ends_name(*look)) {
    ++look;
  }
  if (*look != '\\') {
    std::array<char, kDirectorySize> directory{};
    const auto drive = static_cast<uint8_t>(upper(drive_letter) - 'A' + 1);
    if (DOS_GETDFTDIR(drive, directory.data()) == 0) {
      directory.back() = '\0';
      out.put_text(directory.data());
      if (out.length() == 4 && out.last() == '\\') {
        out.drop_last();
      }
      if (out.last() != '\\') {
        out.put('\\');
      }
    }
  }
  for (; !ends_name(*p) && !out.full(); ++p) {
    out.put(static_cast<char>(*p));
  }
  out.finish();
  return p;
}

}  // namespace

// Expands source_name (blanks before it skipped, ended by a byte at or below blank
// or of 0x80 and above) into expanded_name (82 bytes): the drive (as typed, or the
// current one in upper case), ':', '\', for a relative name the drive's current
// directory and '\', then the name as typed. Cut at 81 characters and always ended
// by a NUL; an invalid drive leaves the directory out. Never fails.
void FNAME_EXPAND(const char* source_name, char* expanded_name) {
  (void)expand_name(source_name, expanded_name);
}

// As FNAME_EXPAND; true only when the name got in whole: its copy ended at a blank or
// the NUL, not at 81 characters nor at a control byte or one of 0x80 and above.
bool fname_expand_whole(const char* source_name, char* expanded_name) {
  const uint8_t stop = *expand_name(source_name, expanded_name);
  return stop == kBlank || stop == '\0';
}

// Opens for reading (DOS access code 0).
DosError OPEN_RO(const char* asciiz_name, int16_t* handle) {
  return DOS_OPEN_HANDLE(asciiz_name, kAccessRead, handle);
}

// Opens for reading and writing (DOS access code 2).
DosError OPEN_RW(const char* asciiz_name, int16_t* handle) {
  return DOS_OPEN_HANDLE(asciiz_name, kAccessReadWrite, handle);
}

// Makes a new file or empties an existing one.
DosError CREATE(const char* asciiz_name, uint16_t attributes, int16_t* handle) {
  return DOS_CREATE_HANDLE(asciiz_name, attributes, handle);
}

DosError DELETE(const char* asciiz_name) { return DOS_DELETE_FILE(asciiz_name); }

// Moves to an absolute offset; kEndOfFile moves to the end. Gives the new position.
DosError POSITION(int16_t handle, uint32_t offset, uint32_t* position) {
  if (offset == kEndOfFile) {
    return DOS_POSITION_HANDLE(handle, kMethodEnd, 0, position);
  }
  return DOS_POSITION_HANDLE(handle, kMethodStart, offset, position);
}

// Gives the current position.
DosError WHERE(int16_t handle, uint32_t* position) {
  return DOS_POSITION_HANDLE(handle, kMethodCurrent, 0, position);
}

// Reads at most count bytes; 0 bytes read at the end of the file is success.
DosError READ(int16_t handle, void* buffer, uint16_t count, uint16_t* bytes_read) {
  return DOS_READ_HANDLE(handle, buffer, count, bytes_read);
}

// Writes count bytes. Fewer written than asked (a full disc) fails with kShortWrite;
// bytes_written still tells how many were written.
DosError WRITE(int16_t handle, const void* buffer, uint16_t count, uint16_t* bytes_written) {
  uint16_t written = 0;
  if (DosError err = DOS_WRITE_HANDLE(handle, buffer, count, &written)) {
    return err;
  }
  *bytes_written = written;
  return written < count ? kShortWrite : 0;
}

// Closes a handle; a negative handle fails with kBadHandle.
DosError CLOSE(int16_t handle) {
  if (handle < 0) {
    return kBadHandle;
  }
  return DOS_CLOSE_HANDLE(handle);
}

// The file's size; the position is the same afterwards.
DosError FILE_SIZE(int16_t handle, uint32_t* size) {
  uint32_t here = 0;
  if (DosError err = WHERE(handle, &here)) {
    return err;
  }
  uint32_t end = 0;
  if (DosError err = POSITION(handle, kEndOfFile, &end)) {
    return err;
  }
  if (DosError err = WHERE(handle, &end)) {
    static_cast<void>(POSITION(handle, here, &here));
    return err;
  }
  uint32_t back = 0;
  if (DosError err = POSITION(handle, here, &back)) {
    return err;
  }
  *size = end;
  return 0;
}

// Writes the text of a DOS error code on the screen, without a line end.
void ERROR_MSG(int16_t code) {
  show(text_of(code, kErrorTexts, error_fallback.data(), kErrorDigitsAt));
}

// Copies the text of a DOS error code into buffer: at most size - 1 characters and NUL.
void ERROR_TEXT(int16_t code, char* buffer, uint16_t size) {
  copy_text(text_of(code, kErrorTexts, error_fallback.data(), kErrorDigitsAt), buffer, size);
}

// Writes the text of a critical-error code on the screen, without a line end.
void FATAL_MSG(int16_t code) {
  show(text_of(code, kFatalTexts, fatal_fallback.data(), kFatalDigitsAt));
}

// Copies the text of a critical-error code into buffer, as ERROR_TEXT.
void FATAL_TEXT(int16_t code, char* buffer, uint16_t size) {
  copy_text(text_of(code, kFatalTexts, fatal_fallback.data(), kFatalDigitsAt), buffer, size);
}
