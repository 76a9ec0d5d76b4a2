// Looking a word up in the lexicon: the word as it is, then the forms it may have been
// made from, each ending adding the sound English gives it after the sound it follows.
#include "programs/zsay/pronounce.h"

#include <array>
#include <span>
#include <vector>

#include "programs/zsay/driver_codes.h"

namespace {

using Codes = std::vector<uint8_t>;  // indices into kDriverCodes

// Finds the phonemes of a word and returns them as one string of driver codes, or nothing when
// neither the lexicon nor a rule gives them. pronounce puts the word in capitals and tries the
// lexicon, then spells short acronyms, then sends words with an apostrophe to contraction and the
// others to inflected. Those two strip an ending, look up what is left and add the sound of the
// ending. Until joined makes the text, phonemes are held as indices into kDriverCodes, so the last
// sound can be tested cheaply.
constexpr uint8_t code(std::string_view name) {
  return static_cast<uint8_t>(driver_code_index(name));
}

// A written form and its phonemes, blank-separated codes.
struct Said {
  std::string_view word;
  std::string_view codes;
};

// Letter names, A to Z.
constexpr std::array<std::string_view, 26> kLetterNames = {
    "EY",  "BIY", "SIY", "DIY", "IY",         "EHF",  "JIY", "EYCH", "AY",
    "JEY", "KEY", "EHL", "EHM", "EHN",        "OW",   "PIY", "KYUW", "AAR",
    "EHS", "TIY", "YUW", "VIY", "DAHBAXLYUW", "EHKS", "WAY", "ZIY"};

// Contractions whose sound is not the word before the apostrophe and an ending.
constexpr std::array<Said, 11> kContractions = {{
    {"DON'T", "D OW N T"},
    {"WON'T", "W OW N T"},
    {"CAN'T", "K AE N T"},
    {"SHAN'T", "SH AE N T"},
    {"AIN'T", "EY N T"},
    {"MUSTN'T", "M AH S AX N T"},
    {"YOU'RE", "Y UH R"},
    {"WE'RE", "W IH R"},
    {"THEY'RE", "DH EH R"},
    {"I'M", "AY M"},
    {"O'CLOCK", "AX K L AA K"},
}};

// All-capital words that are read as words though the lexicon lacks them.
constexpr std::array<std::string_view, 3> kAcronymWords = {"COVID", "FIFA", "GIF"};

constexpr size_t kLongestAcronym = 6;

// Compares positions, so the vowels must stay in one block at the start of kDriverCodes with UW as
// the last of them.
bool is_vowel(uint8_t c) { return c <= code("UW"); }  // the vowels lead kDriverCodes

bool one_of(uint8_t c, std::initializer_list<std::string_view> names) {
  for (const std::string_view n : names) {
    if (c == code(n)) {
      return true;
    }
  }
  return false;
}

bool sibilant(uint8_t c) { return one_of(c, {"S", "Z", "SH", "ZH", "CH", "J"}); }
// S, SH and CH are voiceless too but are not listed: with_s tests sibilant first, and the ED rule
// in inflected names them itself.
bool voiceless(uint8_t c) { return one_of(c, {"P", "T", "K", "F", "TH", "/C"}); }

// Expects single blanks between codes, since each blank ends a name. "D OW N T" gives four
// indices.
Codes parse(std::string_view blank_separated) {
  Codes out;
  while (!blank_separated.empty()) {
    const size_t blank = blank_separated.find(' ');
    out.push_back(code(blank_separated.substr(0, blank)));
    blank_separated =
        blank == std::string_view::npos ? std::string_view() : blank_separated.substr(blank + 1);
  }
  return out;
}

std::optional<Codes> exact(const Lexicon& lexicon, std::string_view word) {
  if (word.empty()) {
    return std::nullopt;
  }
  const std::optional<size_t> found = lexicon.find(word);
  if (!found) {
    return std::nullopt;
  }
  const std::span<const uint8_t> p = lexicon.phonemes(*found);
  return Codes(p.begin(), p.end());
}

Codes plus(Codes base, std::initializer_list<std::string_view> ending) {
  for (const std::string_view n : ending) {
    base.push_back(code(n));
  }
  return base;
}

// The ending of a plural, a possessive or a third person: IH Z after a hiss, S after
// another voiceless sound, Z after the rest.
Codes with_s(Codes base) {
  // base must not be empty. A base ending in T gets S, one ending in D gets Z, and one ending in
  // CH gets IH Z.
  const uint8_t last = base.back();
  return sibilant(last)    ? plus(std::move(base), {"IH", "Z"})
         : voiceless(last) ? plus(std::move(base), {"S"})
                           : plus(std::move(base), {"Z"});
}

// After a vowel or R the short form, else the form with a vowel of its own.
Codes attach(Codes base, std::initializer_list<std::string_view> after_vowel,
             std::initializer_list<std::string_view> after_consonant) {
  const uint8_t last = base.back();
  return is_vowel(last) || last == code("R") ? plus(std::move(base), after_vowel)
                                             : plus(std::move(base), after_consonant);
}

// Declared ahead because contraction falls back on it for plural possessives.
std::optional<Codes> inflected(const Lexicon& lexicon, std::string_view w);

std::optional<Codes> contraction(const Lexicon& lexicon, std::string_view w) {
  for (const Said& s : kContractions) {
    if (w == s.word) {
      return parse(s.codes);
    }
  }
  struct Ending {
    std::string_view written;
    int kind;
  };
  // The first ending that matches settles the result: if its stem is unknown, the search stops and
  // no other ending is tried.
  constexpr std::array<Ending, 7> kEndings = {
      {{"N'T", 0}, {"'S", 1}, {"'LL", 2}, {"'VE", 3}, {"'RE", 4}, {"'D", 5}, {"S'", 6}}};
  for (const Ending& e : kEndings) {
    // The stem must have at least one letter, so a bare "'S" does not match.
    if (w.size() <= e.written.size() || w.substr(w.size() - e.written.size()) != e.written) {
      continue;
    }
    const std::string_view stem = w.substr(0, w.size() - e.written.size());
    // Only one contraction is undone. "SHOULDN'T'VE" leaves the stem "SHOULDN'T", which still has
    // an apostrophe, and is given up.
    if (stem.find('\'') != std::string_view::npos) {
      return std::nullopt;
    }
    // "dogs'" is said as "dogs".
    std::optional<Codes> base =
        e.kind == 6 ? exact(lexicon, w.substr(0, w.size() - 1)) : exact(lexicon, stem);
    // When the lexicon has DOG but not DOGS, "DOGS'" still gets its sound by way of the plural
    // rule.
    if (!base && e.kind == 6) {
      base = inflected(lexicon, w.substr(0, w.size() - 1));
    }
    if (!base) {
      return std::nullopt;
    }
    switch (e.kind) {
      case 0:
        // A base that ends in R gets N T, and one that ends in D gets AX N T.
        return attach(*base, {"N", "T"}, {"AX", "N", "T"});
      case 1:
        return with_s(*base);
      case 2:
        return attach(*base, {"L"}, {"AX", "L"});
      case 3:
        return attach(*base, {"V"}, {"AX", "V"});
      case 4:
        return attach(*base, {"R"}, {"ER"});
      case 5:
        return attach(*base, {"D"}, {"AX", "D"});
      default:
        return base;
    }
  }
  return std::nullopt;
}

bool ends_with(std::string_view w, std::string_view tail) {
  // The extra 1 asks for two letters or more before the ending, so BED is not taken as B with ED,
  // nor SING as S with ING.
  return w.size() > tail.size() + 1 && w.substr(w.size() - tail.size()) == tail;
}

// A word and a letter it lost, or a doubled last letter it gained, before an ending.
std::optional<Codes> stem(const Lexicon& lexicon, std::string_view w, size_t ending,
                          bool e_dropped) {
  // The caller has matched the ending, so the subtraction cannot wrap. The bare form comes first:
  // FALLING finds FALL before a letter is taken off. MAKING needs the E put back, and STOPPED gets
  // to STOP only by the last step, after STOPP and STOPPE.
  const std::string_view bare = w.substr(0, w.size() - ending);
  if (std::optional<Codes> b = exact(lexicon, bare)) {
    return b;
  }
  if (e_dropped) {
    std::string with_e(bare);
    with_e += 'E';
    if (std::optional<Codes> b = exact(lexicon, with_e)) {
      return b;
    }
  }
  if (bare.size() >= 2 && bare[bare.size() - 1] == bare[bare.size() - 2]) {
    return exact(lexicon, bare.substr(0, bare.size() - 1));
  }
  return std::nullopt;
}

// Longer endings are tried before the shorter ones they contain, and a failed lookup falls through
// to the next. CITIES becomes CITY with Z. MAKES finds no MAK and is then solved by the S rule as
// MAKE with S.
std::optional<Codes> inflected(const Lexicon& lexicon, std::string_view w) {
  if (ends_with(w, "IES")) {
    std::string y(w.substr(0, w.size() - 3));
    y += 'Y';
    if (std::optional<Codes> b = exact(lexicon, y)) {
      return plus(*b, {"Z"});
    }
  }
  if (ends_with(w, "ES")) {
    // The base must end in a hiss, because only then does ES add a syllable, as in BOXES.
    if (std::optional<Codes> b = exact(lexicon, w.substr(0, w.size() - 2));
        b && sibilant(b->back())) {
      return plus(*b, {"IH", "Z"});
    }
  }
  // A word in SS, such as GLASS, is not the plural of a shorter word.
  if (ends_with(w, "S") && !ends_with(w, "SS")) {
    if (std::optional<Codes> b = exact(lexicon, w.substr(0, w.size() - 1))) {
      return with_s(*b);
    }
  }
  if (ends_with(w, "IED")) {
    std::string y(w.substr(0, w.size() - 3));
    y += 'Y';
    if (std::optional<Codes> b = exact(lexicon, y)) {
      return plus(*b, {"D"});
    }
  }
  if (ends_with(w, "ED")) {
    if (std::optional<Codes> b = stem(lexicon, w, 2, true)) {
      // The sound decides, not the spelling: after T or D the ending is a syllable, AX D, as in
      // WANTED. After another voiceless sound it is T, as in STOPPED, and otherwise D, as in
      // ROBBED.
      const uint8_t last = b->back();
      if (last == code("T") || last == code("D")) {
        return plus(*b, {"AX", "D"});
      }
      return voiceless(last) || one_of(last, {"S", "SH", "CH"}) ? plus(*b, {"T"}) : plus(*b, {"D"});
    }
  }
  if (ends_with(w, "ING")) {
    if (std::optional<Codes> b = stem(lexicon, w, 3, true)) {
      return plus(*b, {"IH", "NX"});
    }
  }
  return std::nullopt;
}

std::string joined(const Codes& codes) {
  std::string out;
  for (const uint8_t c : codes) {
    // The codes are run together without blanks, in the form kLetterNames also uses.
    out += kDriverCodes[c].code;
  }
  return out;
}

bool all_capitals(std::string_view word) {
  for (const char c : word) {
    if (c < 'A' || c > 'Z') {
      return false;
    }
  }
  return true;
}

}  // namespace

// Takes either case: 'c' becomes 'C', index 2, "SIY". Anything but a letter gives an empty view.
std::string_view letter_name(char letter) {
  const char upper =
      letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  return upper >= 'A' && upper <= 'Z' ? kLetterNames[static_cast<size_t>(upper - 'A')]
                                      : std::string_view();
}

std::optional<std::string> pronounce(const Lexicon& lexicon, std::string_view word) {
  // Also keeps the copy below within buffer, which holds kLongestWord characters.
  if (word.empty() || word.size() > kLongestWord) {
    return std::nullopt;
  }
  std::array<char, kLongestWord> buffer{};
  for (size_t k = 0; k < word.size(); ++k) {
    const char c = word[k];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && c != '\'') {
      return std::nullopt;
    }
    buffer[k] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const std::string_view w(buffer.data(), word.size());
  if (std::optional<Codes> found = exact(lexicon, w)) {
    return joined(*found);
  }
  // An acronym the lexicon lacks: spelled, unless it is read as a word.
  if (word.size() >= 2 && word.size() <= kLongestAcronym && all_capitals(word)) {
    // These are left to the caller, as a spelling would be wrong for them. The test on capitals
    // looks at word as it was written, since w is in capitals whatever the input.
    for (const std::string_view a : kAcronymWords) {
      if (w == a) {
        return std::nullopt;
      }
    }
    std::string spelled;
    for (const char c : w) {
      // A blank parts the letter names: "FBI" gives "EHF BIY AY". This comes before the ending
      // rules, so a short plural in capitals that the lexicon lacks is spelled out.
      spelled += std::string(spelled.empty() ? "" : " ") + std::string(letter_name(c));
    }
    return spelled;
  }
  // "CAN'T" in capitals gets here too, because the apostrophe makes all_capitals false.
  if (w.find('\'') != std::string_view::npos) {
    if (std::optional<Codes> c = contraction(lexicon, w)) {
      return joined(*c);
    }
    return std::nullopt;
  }
  if (std::optional<Codes> i = inflected(lexicon, w)) {
    return joined(*i);
  }
  return std::nullopt;
}
