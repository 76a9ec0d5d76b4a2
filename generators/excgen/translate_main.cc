// excgen_translate: the speech module's translator as a filter for the exception file
// generator and its evaluation. Reads one word a line and writes, for each, how the
// module would speak it, without a voice driver.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "zedera/talk.h"

namespace {

// Filters standard input to standard output: main loads the exception file, if one is given,
// before it reads a word, because both the lookup and the translation depend on that load. For
// each line, find_exception settles only the D or R tag, while the phonemes come from a separate
// translate_word call. Counts and errors go to standard error, so standard output carries nothing
// but result lines. The exit code is 1 for bad arguments and 2 for a failed load.
constexpr char kUsage[] =
    "usage: excgen_translate [-e FILE]\n"
    "Reads words, one a line, and writes for each a line \"R<TAB>phonemes\" (the\n"
    "letter-to-sound rules) or \"D<TAB>phonemes\" (the exception dictionary, with the\n"
    "blank the translator adds after a dictionary translation).\n"
    "  -e FILE  load this exception file through LOAD_EXCEPTION first; then write\n"
    "           \"entries N keys K xlations X\" to standard error: the entries loaded,\n"
    "           the bytes of EXCEPTIONS they use (end mark excluded) and of XLATIONS\n";

// Walks the loaded dictionary: entries, entry bytes and translation bytes in use.
void count_entries(unsigned* entries, unsigned* key_bytes, unsigned* xlation_bytes) {
  const auto& exceptions = exceptions_area();
  const auto& xlations = xlations_area();
  size_t at = 0;
  size_t record = 0;
  *entries = 0;
  // Entries and translation records are paired by order alone, so both offsets must advance
  // together. A key of 5 bytes with a translation of 7 moves each offset by 9: 4 + 5 and 2 + 7.
  while (at + 4 <= kExceptionEntryBytes) {
    const unsigned key_length = exceptions[at] | static_cast<unsigned>(exceptions[at + 1]) << 8;
    // A zero key length is the end mark; stopping before the offset moves keeps it out of the key
    // byte count.
    if (key_length == 0) break;
    const unsigned text_length = xlations[record] | static_cast<unsigned>(xlations[record + 1])
                                                        << 8;
    at += 4 + key_length;
    record += 2 + text_length;
    ++*entries;
  }
  *key_bytes = static_cast<unsigned>(at);
  *xlation_bytes = static_cast<unsigned>(record);
}

}  // namespace

int main(int argc, char** argv) {
  const char* exception_file = nullptr;
  for (int i = 1; i < argc; ++i) {
    // A trailing -e with no file name falls through to the usage text; if -e is repeated, the last
    // file wins.
    if (std::strcmp(argv[i], "-e") == 0 && i + 1 < argc) {
      exception_file = argv[++i];
    } else {
      std::cerr << kUsage;
      return 1;
    }
  }
  if (exception_file != nullptr) {
    if (DosError err = LOAD_EXCEPTION(exception_file)) {
      std::cerr << "excgen_translate: cannot load " << exception_file << " (DOS error " << err
                << ")\n";
      return 2;
    }
    unsigned entries = 0, key_bytes = 0, xlation_bytes = 0;
    count_entries(&entries, &key_bytes, &xlation_bytes);
    std::cerr << "entries " << entries << " keys " << key_bytes << " xlations " << xlation_bytes
              << "\n";
  }
  std::ios::sync_with_stdio(false);
  std::string line;
  std::string out_line;
  uint8_t out[kPhonemeCapacity];
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The span points into line, so it holds only until the next getline; bytes beyond
    // kWordCapacity are dropped.
    const std::span<const uint8_t> word(reinterpret_cast<const uint8_t*>(line.data()),
                                        line.size() < kWordCapacity ? line.size() : kWordCapacity);
    // find_exception wants the word as the translator holds it: upper case, 7-bit.
    std::string held(word.begin(), word.end());
    for (char& c : held) {
      c = static_cast<char>(c & 0x7F);
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    }
    // Without -e the lookup is skipped and every word is tagged R.
    const bool by_dictionary =
        exception_file != nullptr &&
        !find_exception({reinterpret_cast<const uint8_t*>(held.data()), held.size()}).empty();
    const uint16_t count = translate_word(word, exception_file != nullptr, out);
    out_line.assign(by_dictionary ? "D\t" : "R\t");
    out_line.append(reinterpret_cast<const char*>(out), count);
    out_line.push_back('\n');
    std::cout << out_line;
  }
  std::cout.flush();
  return 0;
}
