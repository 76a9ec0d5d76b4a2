// FNAME_EXPAND and CDA32 on any string. FNAME_EXPAND: the expanded name never
// exceeds 81 characters, is NUL-terminated inside its 82 bytes and is the expansion
// composed from the name's parts (below), on a host whose current directory the input
// chooses. CDA32: the same value, end and failure as a plain reference on
// decimal and hexadecimal text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "library/disc.h"
#include "library/format.h"
#include "library/host.h"
#include "library/host_fake.h"

namespace {

constexpr size_t kMaxText = 300;

// Drive C is the only valid one; its current directory is chosen per input.
class DirectoryHost : public FakeHost {
 public:
  std::string directory;
  uint8_t current_drive() override { return 2; }
  DosError current_directory(uint8_t drive, char* dir64) override {
    if (drive != 0 && drive != 3) return 15;  // invalid drive
    std::memcpy(dir64, directory.c_str(), directory.size() + 1);
    return 0;
  }
};

const char* const kDirectories[] = {
    "",
    "WORK",
    "tmp\\tvqAbc123",
    // 63 characters, the most function 47h gives.
    "A23456789\\B23456789\\C23456789\\D23456789\\E23456789\\F23456789\\G12",
    // Given with backslashes of its own, as DOS never does: the root as "\\", and a
    // directory already ended by one.
    "\\",
    "WORK\\",
};

// The expansion composed from the parts of the name, written from the rules apart from
// FNAME_EXPAND's walk: drive, folder and name are each found in the text, then joined
// and cut to 81 characters. A name is relative unless the first name character after
// the drive is '\\'; a relative name's folder is '\\', the current directory and '\\',
// the directory only on drive C (number 3) or '@' (number 0, the current drive), the
// only drives this host answers for. It catches a misread drive, a wrong absolute or
// relative decision, a lost or doubled backslash and a wrong cut; it takes the current
// drive as C and cannot see what the real host answers for other drives.
std::string expand(std::string_view text, std::string_view directory) {
  auto name_char = [](char ch) {
    return static_cast<uint8_t>(ch) > ' ' && static_cast<uint8_t>(ch) < 0x80;
  };
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  std::string drive = "C:";
  if (text.size() >= 2 && text[1] == ':') {
    drive = text.substr(0, 2);
    text.remove_prefix(2);
  }
  const auto first_name_char = std::find_if(text.begin(), text.end(), name_char);
  const bool absolute = first_name_char != text.end() && *first_name_char == '\\';
  const std::string_view name(text.begin(), std::find_if_not(text.begin(), text.end(), name_char));

  std::string folder;
  if (!absolute) {
    folder = "\\";
    const char letter =
        drive[0] >= 'a' && drive[0] <= 'z' ? static_cast<char>(drive[0] - 32) : drive[0];
    if ((letter == 'C' || letter == '@') && !directory.empty() && directory != "\\") {
      folder += directory;
      if (directory.back() != '\\') folder += '\\';
    }
  } else if (text.front() != '\\') {
    folder = "\\";  // blanks or control characters stood before the '\\'
  }
  return (drive + folder + std::string(name)).substr(0, kExpandedNameChars);
}

struct Number {
  bool ok = false;
  uint32_t value = 0;
  size_t end = 0;
};

// CDA32 by the rules: blanks and signs (the last sign counts), then decimal digits,
// or 0x and again blanks and signs and hexadecimal digits; at least one digit; more
// than 32 bits fails; each minus negates on 32 bits.
Number convert(const uint8_t* text) {
  size_t at = 0;
  auto skip = [&](bool* negative) {
    for (;; ++at) {
      if (text[at] == '+') {
        *negative = false;
      } else if (text[at] == '-') {
        *negative = true;
      } else if (text[at] != ' ') {
        return;
      }
    }
  };
  bool negative = false;
  skip(&negative);
  uint64_t value = 0;
  if (text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
    at += 2;
    bool hex_negative = false;
    skip(&hex_negative);
    auto digit = [](uint8_t ch) -> int {
      if (ch >= '0' && ch <= '9') return ch - '0';
      if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
      if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
      return -1;
    };
    if (digit(text[at]) < 0) return {};
    for (; digit(text[at]) >= 0; ++at) {
      value = value * 16 + static_cast<uint64_t>(digit(text[at]));
      if (value > 0xFFFFFFFFu) return {};
    }
    if (hex_negative) value = (0x100000000u - value) & 0xFFFFFFFFu;
  } else {
    if (text[at] < '0' || text[at] > '9') return {};
    for (; text[at] >= '0' && text[at] <= '9'; ++at) {
      value = value * 10 + static_cast<uint64_t>(text[at] - '0');
      if (value > 0xFFFFFFFFu) return {};
    }
  }
  if (negative) value = (0x100000000u - value) & 0xFFFFFFFFu;
  return {true, static_cast<uint32_t>(value), at};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxText) return -1;
  static DirectoryHost directory_host;
  directory_host.directory = kDirectories[data[0] % std::size(kDirectories)];
  ScopedHost use(directory_host);

  const size_t text_size = size - 1;
  const void* nul = std::memchr(data + 1, 0, text_size);
  const size_t length = nul == nullptr
                            ? text_size
                            : static_cast<size_t>(static_cast<const uint8_t*>(nul) - (data + 1));
  // Exactly the string and its NUL, so a read past the terminator is caught.
  auto* text = new uint8_t[length + 1];
  std::memcpy(text, data + 1, length);
  text[length] = 0;

  auto* expanded = new char[kExpandedNameSize];
  std::memset(expanded, 0x5A, kExpandedNameSize);
  FNAME_EXPAND(reinterpret_cast<const char*>(text), expanded);
  const void* end = std::memchr(expanded, 0, kExpandedNameSize);
  require(end != nullptr, "the expanded name is NUL-terminated within its 82 bytes");
  const size_t expanded_length = static_cast<size_t>(static_cast<const char*>(end) - expanded);
  require(expanded_length <= kExpandedNameChars, "the expanded name holds at most 81 characters");
  require(expanded_length >= 3 && expanded[1] == ':' && expanded[2] == '\\',
          "the expanded name begins with a drive, ':' and '\\'");
  require(std::string(expanded, expanded_length) ==
              expand(reinterpret_cast<const char*>(text), directory_host.directory),
          "FNAME_EXPAND agrees with the expansion composed from the name's parts");
  delete[] expanded;

  uint32_t value = 0xDEADBEEF;
  const uint8_t* number_end = nullptr;
  const bool ok = CDA32(text, &value, &number_end);
  const Number want = convert(text);
  require(ok == want.ok, "CDA32 succeeds exactly where the reference does");
  if (ok) {
    require(value == want.value, "CDA32 gives the reference value");
    require(number_end == text + want.end, "CDA32 ends where the reference does");
  } else {
    require(value == 0xDEADBEEF && number_end == nullptr, "a failed CDA32 gives nothing");
  }
  delete[] text;
  return 0;
}
