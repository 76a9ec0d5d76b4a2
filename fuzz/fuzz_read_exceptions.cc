// READ_EXCEPTIONS on any file bytes, read in pieces the first input byte chooses and
// maybe cut by a read error. Beyond not crashing: the entries stay inside 4096 bytes
// and the records inside 8192, the end mark follows the last entry, every record
// offset points inside XLATIONS and each record's length fits; the dictionary holds
// exactly the entries a plain reading of the file format gives, and the lookup finds
// the first entry of each key.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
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

// The file format read plainly: byte rules, line rules and the two capacity stops.
Entries expected_entries(std::span<const uint8_t> file) {
  Entries entries;
  enum { kLineStart, kKey, kXlation } state = kLineStart;
  size_t entry = 0;   // where the current entry would begin in EXCEPTIONS
  size_t record = 0;  // and its record in XLATIONS
  std::string key;
  std::string xlation;
  for (uint8_t ch : file) {
    if (ch == 0x09) {
      ch = ' ';
    } else if (ch == 0x0A) {
      continue;
    }
    ch &= 0x7F;
    if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
    if (state == kLineStart) {
      state = kKey;
      if (ch == '[') continue;
    }
    if (state == kKey) {
      if (ch == 0x1A) return entries;
      if (ch == ']' || ch == '}' || ch == ' ' || ch == '~') continue;
      if (ch == '=') {
        state = kXlation;
        continue;
      }
      if ((ch == '[' || ch == '{') && !key.empty()) key.pop_back();
      if (entry + 4 + key.size() + 1 > kExceptionEntryBytes) return entries;
      key.push_back(static_cast<char>(ch));
      continue;
    }
    if (ch == 0x0D || ch == 0x1A) {
      if (!key.empty() && !xlation.empty()) {
        entry += 4 + key.size();
        record += 2 + xlation.size();
        entries.emplace_back(key, xlation);
      }
      key.clear();
      xlation.clear();
      state = kLineStart;
      if (ch == 0x1A) return entries;
      continue;
    }
    if (record + 2 + xlation.size() + 1 > kXlationsSize) return entries;
    xlation.push_back(static_cast<char>(ch));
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
    got.emplace_back(key, std::string(reinterpret_cast<const char*>(xlations + offset + 2), text_length));
    at += 4u + key_length;
    record += 2u + text_length;
  }
  require(got == want, "the dictionary holds exactly the entries of the file");

  for (size_t i = 0; i < got.size() && i < kLookups; ++i) {
    const std::string& key = got[i].first;
    size_t first = 0;
    while (got[first].first != key) ++first;
    const std::span<const uint8_t> found = find_exception(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(key.data()), key.size()));
    require(std::string(found.begin(), found.end()) == got[first].second,
            "the lookup finds the first entry of a key");
  }
  return 0;
}
