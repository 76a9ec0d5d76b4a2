// lexgen's reading of the dictionary and its writing of the lexicon file.
#include "generators/lexgen/lexgen.h"

#include <algorithm>
#include <array>
#include <map>

#include "programs/zsay/driver_codes.h"
#include "programs/zsay/lexicon.h"
#include "programs/zsay/lexicon_format.h"

namespace {

// The dictionary's phones (stress dropped) and the driver codes that say them.
constexpr std::array<PhoneCodes, 39> kPhones = {{
    {"aa", "AA"}, {"ae", "AE"},    {"ah", "AH"}, {"ao", "AO"}, {"aw", "AW"}, {"ax", "AX"},
    {"ay", "AY"}, {"eh", "EH"},    {"er", "ER"}, {"ey", "EY"}, {"ih", "IH"}, {"iy", "IY"},
    {"ow", "OW"}, {"oy", "OW IY"}, {"uh", "UH"}, {"uw", "UW"}, {"b", "B"},   {"ch", "CH"},
    {"d", "D"},   {"dh", "DH"},    {"f", "F"},   {"g", "G"},   {"hh", "/H"}, {"jh", "J"},
    {"k", "K"},   {"l", "L"},      {"m", "M"},   {"n", "N"},   {"ng", "NX"}, {"p", "P"},
    {"r", "R"},   {"s", "S"},      {"sh", "SH"}, {"t", "T"},   {"th", "TH"}, {"v", "V"},
    {"w", "W"},   {"y", "Y"},      {"z", "Z"},
}};

// Homographs whose common reading in running text is not the dictionary's first: the
// part of speech to take.
struct Preference {
  // Both fields are compared exactly with the dictionary's own spelling, before the word is put in
  // capitals.
  std::string_view word;
  std::string_view part;
};
constexpr std::array<Preference, 4> kPreferences = {{
    {"does", "v"},  // the verb, not the plural of doe
    {"lead", "v"},  // to lead, not the metal
    {"live", "v"},  // we live, not live music
    {"use", "v"},   // to use, not a use
}};

// Appends one byte per driver code, so a phone can add more than one: "oy" is "OW IY" and adds
// two. An unknown phone returns false and appends nothing, which makes read_dictionary skip the
// entry.
bool append_codes(std::string_view phone, std::vector<uint8_t>* out) {
  for (const PhoneCodes& p : kPhones) {
    if (p.phone != phone) {
      continue;
    }
    std::string_view codes = p.codes;
    // With "OW IY" the blank is at 2: the first pass takes "OW" and leaves "IY", the second finds
    // no blank, takes the rest and empties the view.
    while (!codes.empty()) {
      const size_t blank = codes.find(' ');
      const int index = driver_code_index(codes.substr(0, blank));
      out->push_back(static_cast<uint8_t>(index));
      codes = blank == std::string_view::npos ? std::string_view() : codes.substr(blank + 1);
    }
    return true;
  }
  return false;
}

// Writes the low 32 bits, lowest byte first: 0x0102 becomes 02 01 00 00.
void put32(std::string* out, size_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out->push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

}  // namespace

// Keeps one reading per capitalised key. A malformed entry line ends the reading with that line as
// the error and leaves entries untouched; a well-formed one that can't be used is only counted in
// skipped.
bool read_dictionary(std::string_view text, std::vector<LexiconEntry>* entries, size_t* skipped,
                     std::string* error) {
  struct Chosen {
    LexiconEntry entry;
    bool preferred = false;
  };
  std::map<std::string, Chosen> chosen;
  *skipped = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Lines that don't open with a parenthesis and a quote are no entries, and they don't count as
    // skipped.
    if (line.size() < 2 || line[0] != '(' || line[1] != '"') {
      continue;
    }
    const size_t close = line.find('"', 2);
    // For a line starting ("does" v and a blank, close is 6 and part_end is 9, so the word is the
    // 4 characters from 2 and the part the 1 character from 8.
    const size_t part_end = close == std::string_view::npos ? close : line.find(' ', close + 2);
    if (close == std::string_view::npos || part_end == std::string_view::npos ||
        close + 1 >= line.size() || line[close + 1] != ' ') {
      *error = std::string(line);
      return false;
    }
    const std::string_view word = line.substr(2, close - 2);
    const std::string_view part = line.substr(close + 2, part_end - close - 2);
    LexiconEntry entry;
    bool usable = !word.empty() && word.size() <= kLexiconKeyLimit;
    for (const char c : word) {
      const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      // Only the letters A to Z can stand in a key, so a word with an apostrophe, digit or hyphen
      // is skipped.
      usable = usable && upper >= 'A' && upper <= 'Z';
      entry.key.push_back(upper);
    }
    // The phones: every run of lower-case letters after the part of speech.
    std::string_view rest = line.substr(part_end);
    while (usable && !rest.empty()) {
      size_t start = 0;
      while (start < rest.size() && !(rest[start] >= 'a' && rest[start] <= 'z')) {
        ++start;
      }
      size_t stop = start;
      while (stop < rest.size() && rest[stop] >= 'a' && rest[stop] <= 'z') {
        ++stop;
      }
      // Brackets, blanks and stress digits only separate the runs. After the last phone start and
      // stop both reach the end, so nothing is looked up and rest becomes empty.
      if (start < stop) {
        usable = append_codes(rest.substr(start, stop - start), &entry.phonemes);
      }
      rest = rest.substr(stop);
    }
    // The limit counts driver codes, not phones. lexicon_bytes stores this length, like the key's,
    // in a single byte.
    usable = usable && !entry.phonemes.empty() && entry.phonemes.size() <= kLexiconPhonemeLimit;
    if (!usable) {
      ++*skipped;
      continue;
    }
    bool preferred = false;
    for (const Preference& p : kPreferences) {
      preferred = preferred || (p.part == part &&
                                std::equal(word.begin(), word.end(), p.word.begin(), p.word.end()));
    }
    // Copied because entry is moved into Chosen before emplace reads its key argument.
    const std::string key = entry.key;
    auto found = chosen.find(key);
    // The first reading of a key stands unless a later one is preferred and it is not. If "live"
    // comes first with another part and then as "v", the second replaces it; a further "v" changes
    // nothing.
    if (found == chosen.end()) {
      chosen.emplace(key, Chosen{std::move(entry), preferred});
    } else if (preferred && !found->second.preferred) {
      found->second = Chosen{std::move(entry), true};
    }
  }
  // The map hands the entries over in ascending key order, without duplicates.
  entries->clear();
  for (auto& [key, c] : chosen) {
    entries->push_back(std::move(c.entry));
  }
  return true;
}

// The file is the magic, the entry count, the area's size, one 32-bit offset per entry, then the
// area of records. Offsets count from the start of the area: a first record with a one-letter key
// and one code takes 1+1+1+1 bytes, so the second offset is 4.
std::string lexicon_bytes(const std::vector<LexiconEntry>& entries) {
  std::string area;
  std::string index;
  for (const LexiconEntry& e : entries) {
    // Taken before the record is appended, so it points at the key's length byte.
    put32(&index, area.size());
    area.push_back(static_cast<char>(e.key.size()));
    area += e.key;
    area.push_back(static_cast<char>(e.phonemes.size()));
    area.append(e.phonemes.begin(), e.phonemes.end());
  }
  std::string out(kLexiconMagic);
  put32(&out, entries.size());
  put32(&out, area.size());
  return out + index + area;
}

// Loads the bytes through Lexicon itself, so the dump shows what its reader makes of them: one
// line per entry, the key, a blank and its codes. When adopt refuses them, text is left as it was.
bool dump_lexicon(std::string_view bytes, std::string* text, std::string* error) {
  Lexicon lexicon;
  if (!lexicon.adopt(std::string(bytes), error)) {
    return false;
  }
  text->clear();
  for (size_t i = 0; i < lexicon.size(); ++i) {
    *text += std::string(lexicon.key(i)) + " " + lexicon.codes(i) + "\n";
  }
  return true;
}
