// Tests of lexgen: the dictionary's lines read into entries, the file written and read
// back, and the reader's refusal of every malformed file.
#include "generators/lexgen/lexgen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "programs/zsay/lexicon.h"

namespace {

// Checks the lexicon from two ends. Dictionary text goes through read_dictionary and lexicon_bytes
// and comes back as text from dump_lexicon or by lookup in a Lexicon, while bytes put together by
// hand go straight to Lexicon::adopt, so that chosen defects can be planted. Whole strings are
// compared, which puts order, codes and messages under one check. The last test is compiled only
// when LEXICON_FILE is defined, and it needs the built file at that path.
std::string dumped(const std::string& dictionary) {
  std::vector<LexiconEntry> entries;
  size_t skipped = 0;
  std::string error;
  // EXPECT and not ASSERT, because gtest's fatal assertions can only stand in a function that
  // returns void.
  EXPECT_TRUE(read_dictionary(dictionary, &entries, &skipped, &error)) << error;
  std::string text;
  EXPECT_TRUE(dump_lexicon(lexicon_bytes(entries), &text, &error)) << error;
  // The count joins the text so that one comparison also catches a word dropped without being
  // counted.
  return text + "skipped " + std::to_string(skipped) + "\n";
}

TEST(Lexgen, DictionaryLinesBecomeSortedEntriesInDriverCodes) {
  struct Case {
    const char* name;
    const char* dictionary;
    const char* want;
  };
  // In the "lead" case the v reading LIYD replaces the earlier noun reading, and the later v_p
  // does not displace it. "read" keeps its first reading although a v follows, so the preference
  // depends on the word. The last case counts words, not phones: "qq" has two phones but adds one
  // to the 3.
  const Case cases[] = {
      {"header skipped, stress dropped", "MNCL\n(\"cat\" nil (((k ae t) 1)))\n",
       "CAT KAET\nskipped 0\n"},
      {"syllables run together", "(\"about\" nil (((ax) 0) ((b aw t) 1)))\n",
       "ABOUT AXBAWT\nskipped 0\n"},
      {"oy is two codes, hh and ng their own",
       "(\"boy\" nil (((b oy) 1)))\n(\"hang\" nil (((hh ae ng) 1)))\n",
       "BOY BOWIY\nHANG /HAENX\nskipped 0\n"},
      {"keys sorted and folded", "(\"zoo\" nil (((z uw) 1)))\n(\"Abe\" n (((ey b) 1)))\n",
       "ABE EYB\nZOO ZUW\nskipped 0\n"},
      {"first reading kept", "(\"read\" nil (((r eh d) 1)))\n(\"read\" v (((r iy d) 1)))\n",
       "READ REHD\nskipped 0\n"},
      {"the preferred part of speech wins",
       "(\"lead\" n (((l eh d) 1)))\n(\"lead\" v (((l iy d) 1)))\n(\"lead\" v_p (((l eh d) "
       "1)))\n",
       "LEAD LIYD\nskipped 0\n"},
      {"a word folded twice keeps the first",
       "(\"Dak\" n (((d aa k) 1)))\n(\"dak\" nil (((d ae k) 1)))\n", "DAK DAAK\nskipped 0\n"},
      {"unknown phone, odd letter, no phones skipped",
       "(\"qq\" nil (((q x) 1)))\n(\"a.b\" nil (((ey) 1)))\n(\"none\" nil ())\n", "skipped 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dumped(c.dictionary), c.want);
  }
}

TEST(Lexgen, AnEntryThatCannotBeParsedIsNamed) {
  std::vector<LexiconEntry> entries;
  size_t skipped = 0;
  std::string error;
  EXPECT_FALSE(read_dictionary("(\"cat\n", &entries, &skipped, &error));
  // The error is the offending line itself, without its newline; main.cc prints it after its own
  // message.
  EXPECT_EQ(error, "(\"cat");
}

// Low byte first, whatever the host's byte order: 8 becomes 08 00 00 00.
std::string le32(uint32_t v) {
  std::string s;
  for (int k = 0; k < 4; ++k) {
    s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
  }
  return s;
}

// A file of entries given as raw bytes, with the index given too.
std::string file_of(uint32_t count, const std::string& index, const std::string& area) {
  // The count is taken as given, so a case can make it disagree with the index. The area size is
  // measured from the real area, so the case with a wrong size has to build its file by hand.
  return "ZSAYLEX1" + le32(count) + le32(static_cast<uint32_t>(area.size())) + index + area;
}

TEST(Lexgen, TheReaderRefusesEveryMalformedFile) {
  // The literal is split because a hex escape takes every hex digit that follows: "\x03CAT" would
  // swallow the C and the A. Lengths are passed explicitly in these strings so that a zero byte,
  // as some cases have, does not end them.
  const std::string cat = std::string(
                              "\x03"
                              "CAT"
                              "\x03",
                              5) +
                          std::string("\x1a\x01\x24", 3);
  // Eight bytes, as long as cat, so the offsets 0 and 8 fit the two in either order and only the
  // order of keys is at fault.
  const std::string dog = std::string(
                              "\x03"
                              "DOG"
                              "\x03",
                              5) +
                          std::string("\x15\x03\x17", 3);
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;  // empty: read
  };
  // Each bad file must get past the checks before the one it aims at. With count 3 the index would
  // need 12 bytes but has 8. Offset 7 fails because the first entry ends at 8. The trailing "xyz"
  // is included in the area size of 11, so the size check passes and the three bytes are found
  // only after the last entry. A repeated key is refused like a misplaced one: keys must strictly
  // ascend.
  const Case cases[] = {
      {"well formed", file_of(2, le32(0) + le32(8), cat + dog), ""},
      {"empty file", "", "is not a lexicon file"},
      {"wrong magic", "ZSAYLEX2" + le32(0) + le32(0), "is not a lexicon file"},
      {"header cut", "ZSAYLEX1" + le32(0), "is not a lexicon file"},
      {"count beyond the file", file_of(3, le32(0) + le32(8), cat + dog),
       "has an index or entry area of the wrong size"},
      {"area size wrong", "ZSAYLEX1" + le32(2) + le32(15) + le32(0) + le32(8) + cat + dog,
       "has an index or entry area of the wrong size"},
      {"entry not packed", file_of(2, le32(0) + le32(7), cat + dog),
       "has an entry out of place (entry 1)"},
      {"key of length 0", file_of(1, le32(0), std::string("\x00\x01\x01", 3)),
       "has a key of a wrong length (entry 0)"},
      {"key past the area",
       file_of(1, le32(0),
               std::string("\x09"
                           "CAT",
                           4)),
       "has a key of a wrong length (entry 0)"},
      {"phonemes past the area",
       file_of(1, le32(0),
               std::string("\x03"
                           "CAT"
                           "\x05\x1a",
                           6)),
       "has a pronunciation of a wrong length (entry 0)"},
      {"no phonemes",
       file_of(1, le32(0),
               std::string("\x03"
                           "CAT"
                           "\x00",
                           5)),
       "has a pronunciation of a wrong length (entry 0)"},
      {"phoneme beyond the codes",
       file_of(1, le32(0),
               std::string("\x03"
                           "CAT"
                           "\x01\x30",
                           6)),
       "has a key or phoneme that cannot be, or keys out of order (entry 0)"},
      {"lower-case key",
       file_of(1, le32(0),
               std::string("\x03"
                           "cat"
                           "\x01\x01",
                           6)),
       "has a key or phoneme that cannot be, or keys out of order (entry 0)"},
      {"keys out of order", file_of(2, le32(0) + le32(8), dog + cat),
       "has a key or phoneme that cannot be, or keys out of order (entry 1)"},
      {"a key twice", file_of(2, le32(0) + le32(8), cat + cat),
       "has a key or phoneme that cannot be, or keys out of order (entry 1)"},
      {"bytes after the last entry", file_of(1, le32(0), cat + "xyz"),
       "has bytes after its last entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lexicon lexicon;
    std::string error;
    const bool read = lexicon.adopt(c.bytes, &error);
    EXPECT_EQ(read, std::string(c.error).empty());
    EXPECT_EQ(error, c.error);
    // A refused file must leave no entries behind. The 2 fits the one well-formed case; another
    // accepted case with a different count would need its own number.
    EXPECT_EQ(lexicon.size(), read ? 2u : 0u);
  }
}

TEST(Lexgen, EntriesAreFoundByKey) {
  std::vector<LexiconEntry> entries;
  size_t skipped = 0;
  std::string error;
  ASSERT_TRUE(read_dictionary(
      "(\"b\" nil (((b iy) 1)))\n(\"bat\" nil (((b ae t) 1)))\n(\"cat\" nil (((k ae t) 1)))\n",
      &entries, &skipped, &error));
  Lexicon lexicon;
  ASSERT_TRUE(lexicon.adopt(lexicon_bytes(entries), &error)) << error;
  struct Case {
    const char* word;
    const char* want;  // empty: not found
  };
  // The misses fall before the first key ("A" and the empty word), between keys ("BA", "BATS") and
  // after the last ("DOG"). "cat" misses because find does not fold case: callers pass upper case.
  for (const Case& c :
       {Case{"B", "BIY"}, Case{"BAT", "BAET"}, Case{"CAT", "KAET"}, Case{"A", ""}, Case{"BA", ""},
        Case{"BATS", ""}, Case{"DOG", ""}, Case{"cat", ""}, Case{"", ""}}) {
    SCOPED_TRACE(c.word);
    const std::optional<size_t> found = lexicon.find(c.word);
    // A miss becomes the empty string, which no hit can give, since adopt refuses an entry without
    // phonemes.
    EXPECT_EQ(found ? lexicon.codes(*found) : "", c.want);
  }
}

#ifdef LEXICON_FILE
// The shipped lexicon's shape, so that a change of the dictionary or of lexgen is seen.
TEST(Lexgen, TheBuiltLexiconHasItsShape) {
  Lexicon lexicon;
  std::string error;
  ASSERT_TRUE(lexicon.load(LEXICON_FILE, &error)) << error;
  // Exact figures: a deliberate change to the dictionary or the phone table may require new ones
  // here and for the size below.
  EXPECT_EQ(lexicon.size(), 105246u);
  // Opened at its end, so tellg gives the file's size.
  std::ifstream file(LEXICON_FILE, std::ios::binary | std::ios::ate);
  EXPECT_EQ(file.tellg(), 2061674);
  struct Case {
    const char* word;
    const char* want;
  };
  for (const Case& c : {Case{"THE", "DHAX"}, Case{"LEAD", "LIYD"}, Case{"CUP", "KAHP"},
                        Case{"WEATHER", "WEHDHER"}, Case{"TWELVE", "TWEHLV"}}) {
    SCOPED_TRACE(c.word);
    const std::optional<size_t> found = lexicon.find(c.word);
    // Fatal, because the next line dereferences the result.
    ASSERT_TRUE(found);
    EXPECT_EQ(lexicon.codes(*found), c.want);
  }
}
#endif

}  // namespace
