// The exception dictionary: EXCEPTIONS (entry headers and keys, then room for the end
// mark) and XLATIONS (translation records), the exception file loader and the lookup
// the translator uses.
//
// EXCEPTIONS entry: u16 key length k (0 is the end mark), u16 offset of its record in
// XLATIONS, k key bytes. XLATIONS record: u16 text length t, t bytes.

#include "library/disc.h"
#include "library/utility.h"
#include "zedera/talk.h"

namespace {

constexpr uint8_t kTab = 0x09;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint16_t kEntryHeader = 4;
constexpr uint16_t kRecordHeader = 2;

std::array<uint8_t, kExceptionsSize> EXCEPTIONS{};  // all 0: an empty dictionary
std::array<uint8_t, kXlationsSize> XLATIONS{};

template <size_t N>
void put_word(std::array<uint8_t, N>& area, size_t offset, uint16_t value) {
  if (offset + 1 >= N) return;
  area[offset] = static_cast<uint8_t>(value & 0xFF);
  area[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// The loader's state while one file is read.
struct Loader {
  enum class Parse : uint8_t { LINE_START, KEY, XLATION };
  std::array<uint8_t, kExceptionReadBlock> block{};
  uint16_t fill = 0;
  uint16_t position = 0;
  Parse parse = Parse::LINE_START;
  uint16_t entry = 0;  // where the current entry begins in EXCEPTIONS
  uint16_t key_count = 0;
  uint16_t record = 0;  // where the current record begins in XLATIONS
  uint16_t xlation_count = 0;

  // False when the character does not fit: the file ends there.
  bool store_key(uint8_t ch) {
    if (entry + kEntryHeader + key_count + 1u > kExceptionEntryBytes) return false;
    EXCEPTIONS[entry + kEntryHeader + key_count] = ch;
    ++key_count;
    return true;
  }
  bool store_xlation(uint8_t ch) {
    if (record + kRecordHeader + xlation_count + 1u > kXlationsSize) return false;
    XLATIONS[record + kRecordHeader + xlation_count] = ch;
    ++xlation_count;
    return true;
  }
  // Commits the line when it has a key and a translation, else drops it.
  void end_line() {
    if (key_count > 0 && xlation_count > 0) {
      put_word(EXCEPTIONS, entry, key_count);
      put_word(EXCEPTIONS, entry + 2u, record);
      put_word(XLATIONS, record, xlation_count);
      entry = static_cast<uint16_t>(entry + kEntryHeader + key_count);
      record = static_cast<uint16_t>(record + kRecordHeader + xlation_count);
    }
    key_count = 0;
    xlation_count = 0;
    parse = Parse::LINE_START;
  }
  // One byte as read; false when the file ends here.
  bool take(uint8_t ch) {
    if (ch == kTab) {
      ch = ' ';
    } else if (ch == kLineFeed) {
      return true;  // skipped wherever it stands
    }
    ch = static_cast<uint8_t>(ch & 0x7F);
    if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - ('a' - 'A'));

    if (parse == Parse::LINE_START) {
      parse = Parse::KEY;
      if (ch == '[') return true;
    }
    if (parse == Parse::KEY) {
      switch (ch) {
        case kCtrlZ:
          return false;  // the line in progress is dropped
        case ']':
        case '}':
        case ' ':
        case '~':
          return true;
        case '=':
          parse = Parse::XLATION;
          return true;
        case '[':
        case '{':
          if (key_count > 0) --key_count;
          return store_key(ch);
        default:
          return store_key(ch);  // the carriage return of a line without '=' too
      }
    }
    if (ch == kCarriageReturn || ch == kCtrlZ) {
      end_line();
      return ch != kCtrlZ;
    }
    return store_xlation(ch);
  }
};

}  // namespace

void empty_exceptions() { put_word(EXCEPTIONS, 0, 0); }

DosError LOAD_EXCEPTION(const char* asciiz_name) {
  empty_exceptions();
  int16_t handle = -1;
  if (DosError err = OPEN_RO(asciiz_name, &handle)) return err;
  READ_EXCEPTIONS(handle);
  static_cast<void>(CLOSE(handle));  // the entries are in; a failed close changes nothing
  return 0;
}

void READ_EXCEPTIONS(int16_t handle) {
  static Loader loader;
  loader = Loader{};
  bool more = true;
  while (more) {
    if (READ(handle, loader.block.data(), kExceptionReadBlock, &loader.fill) != 0 ||
        loader.fill == 0) {
      break;  // the end of the file, or a failed read, which ends it the same way
    }
    for (loader.position = 0; more && loader.position < loader.fill; ++loader.position) {
      more = loader.take(loader.block[loader.position]);
    }
  }
  put_word(EXCEPTIONS, loader.entry, 0);  // the end mark where the next entry would begin
}

std::span<const uint8_t> find_exception(std::span<const uint8_t> word) {
  size_t at = 0;
  while (at + kEntryHeader <= kExceptionEntryBytes) {
    const uint16_t key_length = read_word(EXCEPTIONS, at);
    if (key_length == 0 || at + kEntryHeader + key_length > kExceptionEntryBytes) break;
    if (key_length == word.size() &&
        COMPARE_STRING(EXCEPTIONS.data() + at + kEntryHeader, word.data(),
                       static_cast<int16_t>(key_length)) == 0) {
      const uint16_t record = read_word(EXCEPTIONS, at + 2);
      const uint16_t text_length = read_word(XLATIONS, record);
      if (record + kRecordHeader + text_length > kXlationsSize) break;
      return {XLATIONS.data() + record + kRecordHeader, text_length};
    }
    at += kEntryHeader + key_length;
  }
  return {};
}

void reset_exceptions() {
  EXCEPTIONS.fill(0);
  XLATIONS.fill(0);
}

const std::array<uint8_t, kExceptionsSize>& exceptions_area() { return EXCEPTIONS; }
const std::array<uint8_t, kXlationsSize>& xlations_area() { return XLATIONS; }
