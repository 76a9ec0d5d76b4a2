// READ_EXCEPTIONS on any file bytes, read in pieces the first input byte chooses and
// maybe cut by a read error. Beyond not crashing: the entries stay inside 4096 bytes
// and the records inside 8192, the end mark follows the last entry, every record
// offset points inside XLATIONS and each record's length fits; the dictionary holds
// exactly the entries of a reading of the file format written from its rules (below),
// and the lookup finds the first entry of each key and never a longer key. The read
// pieces and the failing read are the memory host's; the open and close of
// LOAD_EXCEPTION are not run, and the lookup is tried for the first entries only.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/memory_file_host.h"
#include "zedera/talk.h"

namespace {

constexpr size_t kMaxFile = 16384;
constexpr size_t kChunks[] = {512, 1, 3, 64, 200, 511, 512, 512};
constexpr size_t kLookups = 32;  // entries whose lookup is checked, to keep runs quick

using Entries = std::vector<std::pair<std::string, std::string>>;

uint16_t word_at(const uint8_t* bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The file format formulated apart from the loader's byte-by-byte state machine:
// first every byte made what the key and translation see (tab a blank, LF gone, bit 7
// cleared, upper case) and the text cut at its first Ctrl-Z; then the entries found by
// their delimiters: a key runs to the next '=' (CRs included), its translation to the
// next CR, or to the Ctrl-Z that ended the text. Brackets and dropped characters are
// applied to the key as a whole, and the capacity stops are tested per entry: a key
// never shrinks while it is read (a bracket takes one character and adds one), so it
// stops the file exactly when its whole length does not fit.
Entries expected_entries(std::span<const uint8_t> file) {
  std::string text;
  for (uint8_t ch : file) {
    if (ch == 0x0A) continue;
    ch = ch == 0x09 ? ' ' : static_cast<uint8_t>(ch & 0x7F);
    text.push_back(static_cast<char>(std::toupper(ch)));
  }
  const size_t ctrl_z = text.find('\x1A');
  const bool cut = ctrl_z != std::string::npos;
  if (cut) text.resize(ctrl_z);

  Entries entries;
  size_t entry = 0;   // where the next entry would begin in EXCEPTIONS
  size_t record = 0;  // and its record in XLATIONS
  for (size_t start = 0; start < text.size();) {
    const size_t equals = text.find('=', start);
    std::string raw_key =
        text.substr(start, equals == std::string::npos ? std::string::npos : equals - start);
    if (!raw_key.empty() && raw_key.front() == '[') raw_key.erase(0, 1);  // at line start only
    std::erase_if(raw_key, [](char ch) {
      return std::string_view("]} ~").find(ch) != std::string_view::npos;
    });
    std::string key;
    for (char ch : raw_key) {
      if ((ch == '[' || ch == '{') && !key.empty()) key.pop_back();
      key.push_back(ch);
    }
    if (!key.empty() && entry + 4 + key.size() > kExceptionEntryBytes) break;
    if (equals == std::string::npos) break;  // a key that never ends: the line is lost

    const size_t cr = text.find('\r', equals + 1);
    const std::string xlation =
        text.substr(equals + 1, cr == std::string::npos ? std::string::npos : cr - equals - 1);
    if (!xlation.empty() && record + 2 + xlation.size() > kXlationsSize) break;
    if (cr == std::string::npos && !cut) break;  // no line end: dropped
    if (!key.empty() && !xlation.empty()) {
      entries.emplace_back(key, xlation);
      entry += 4 + key.size();
      record += 2 + xlation.size();
    }
    start = cr == std::string::npos ? text.size() : cr + 1;
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > kMaxFile) return -1;
  const size_t chunk = kChunks[data[0] & 7];
  const bool fails = (data[0] & 8) != 0;
  const size_t fail_at = fails ? size_t{data[1]} * 16 : SIZE_MAX;
  const std::span<const uint8_t> file(data + 2, size - 2);

  static MemoryFileHost memory_host;
  memory_host.open(file.data(), file.size(), chunk, fail_at);
  ScopedHost use(memory_host);
  READ_EXCEPTIONS(MemoryFileHost::kHandle);

  // The bytes the loader saw: the reads before the failing one, whole.
  size_t seen = file.size();
  if (fails) {
    seen = 0;
    while (seen < file.size() && seen < fail_at) seen += chunk;
    if (seen > file.size()) seen = file.size();
  }
  const Entries want = expected_entries(file.first(seen));

  const uint8_t* exceptions = exceptions_area().data();
  const uint8_t* xlations = xlations_area().data();
  Entries got;
  size_t at = 0;
  size_t record = 0;
  for (;;) {
    require(at + 2 <= kExceptionsSize, "the end mark lies inside EXCEPTIONS");
    const uint16_t key_length = word_at(exceptions, at);
    if (key_length == 0) break;
    require(at + 4 + key_length <= kExceptionEntryBytes, "each entry lies inside 4096 bytes");
    const uint16_t offset = word_at(exceptions, at + 2);
    require(offset == record, "the records follow one another in entry order");
    require(offset + 2u <= kXlationsSize, "each translation offset points inside XLATIONS");
    const uint16_t text_length = word_at(xlations, offset);
    require(text_length >= 1 && offset + 2u + text_length <= kXlationsSize,
            "each record's length fits inside XLATIONS");
    const std::string key(reinterpret_cast<const char*>(exceptions + at + 4), key_length);
    for (char ch : key) {
      require(static_cast<uint8_t>(ch) < 0x80 && !(ch >= 'a' && ch <= 'z'),
              "keys are upper-case 7-bit characters");
    }
    got.emplace_back(
        key, std::string(reinterpret_cast<const char*>(xlations + offset + 2), text_length));
    at += 4u + key_length;
    record += 2u + text_length;
  }
  require(got == want, "the dictionary holds exactly the entries of the file");

  // A key finds the first entry of that key; the key less its last character finds
  // only an entry of exactly that shorter key, never one that it begins.
  auto translation_of = [&got](const std::string& key) {
    for (const auto& [k, xlation] : got) {
      if (k == key) return xlation;
    }
    return std::string();
  };
  auto lookup = [](const std::string& word) {
    const std::span<const uint8_t> found = find_exception(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(word.data()), word.size()));
    return std::string(found.begin(), found.end());
  };
  for (size_t i = 0; i < got.size() && i < kLookups; ++i) {
    const std::string& key = got[i].first;
    require(lookup(key) == translation_of(key), "the lookup finds the first entry of a key");
    const std::string shorter = key.substr(0, key.size() - 1);
    if (!shorter.empty()) {
      require(lookup(shorter) == translation_of(shorter), "the lookup matches whole keys only");
    }
  }
  return 0;
}
