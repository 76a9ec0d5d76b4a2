// lexgen: turns the pronouncing dictionary's entries into the lexicon file zsay reads
// (programs/zsay/lexicon_format.h). Reading the dictionary's lines and writing the file
// are here; the program around them is main.cc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LexiconEntry {
  std::string key;                // upper case
  std::vector<uint8_t> phonemes;  // indices into kDriverCodes
};

// The dictionary's phone names in driver codes. Stress is dropped; "oy" has no
// driver code and becomes two.
struct PhoneCodes {
  std::string_view phone;
  std::string_view codes;  // blank-separated
};

// Reads the dictionary's text: one entry a line, ("word" pos (((phones) stress) ...)),
// other lines (the header) skipped. Keys are folded to upper case; a word given more
// than once keeps its first reading unless the preference table names another part
// of speech. Words with characters other than letters, phones outside the table or
// lengths beyond the format's limits are left out and counted in *skipped. False,
// with the line in *error, for a line that begins an entry and cannot be parsed.
bool read_dictionary(std::string_view text, std::vector<LexiconEntry>* entries, size_t* skipped,
                     std::string* error);

// The file's bytes for entries sorted by key.
std::string lexicon_bytes(const std::vector<LexiconEntry>& entries);

// The file read back as text, one "KEY CODES" line per entry; false, with the reason,
// for bytes that are not a well-formed lexicon file.
bool dump_lexicon(std::string_view bytes, std::string* text, std::string* error);
