// Tests of the lexicon's use: words of running text looked up with their endings,
// acronyms, and a line planned into the module's phonetic and text calls. The lexicon
// is a small one made by lexgen from dictionary lines here.
#include "programs/zsay/pronounce.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generators/lexgen/lexgen.h"
#include "programs/voice/phonemes.h"
#include "programs/zsay/driver_codes.h"
#include "programs/zsay/speech_plan.h"

namespace {

// Built on the first call and shared by the tests after it. Apart from "known" the dictionary
// holds plain stems, so rows such as "cats" or "stopped" pass only if pronounce takes the ending
// off itself. If the building fails, the failure is recorded and the lexicon is returned all the
// same, so the word checks fail as well.
const Lexicon& fixture() {
  static const Lexicon lexicon = [] {
    const char* dictionary =
        "(\"a\" dt (((ax) 0)))\n(\"bus\" nil (((b ah s) 1)))\n(\"cat\" nil (((k ae t) 1)))\n"
        "(\"city\" nil (((s ih) 1) ((t iy) 0)))\n(\"dog\" nil (((d ao g) 1)))\n"
        "(\"do\" nil (((d uw) 1)))\n(\"john\" nil (((jh aa n) 1)))\n"
        "(\"judge\" nil (((jh ah jh) 1)))\n(\"make\" nil (((m ey k) 1)))\n"
        "(\"nasa\" nil (((n ae) 1) ((s ax) 0)))\n(\"play\" nil (((p l ey) 1)))\n"
        "(\"run\" nil (((r ah n) 1)))\n(\"stop\" nil (((s t aa p) 1)))\n"
        "(\"want\" nil (((w aa n t) 1)))\n(\"walk\" nil (((w ao k) 1)))\n"
        "(\"well\" nil (((w eh l) 1)))\n(\"known\" nil (((n ow n) 1)))\n"
        "(\"we\" nil (((w iy) 1)))\n(\"you\" nil (((y uw) 1)))\n(\"it\" nil (((ih t) 1)))\n";
    std::vector<LexiconEntry> entries;
    size_t skipped = 0;
    std::string error;
    Lexicon made;
    // The order matters: adopt runs only when the dictionary was read, so error holds the message
    // of the step that failed.
    if (!read_dictionary(dictionary, &entries, &skipped, &error) ||
        !made.adopt(lexicon_bytes(entries), &error)) {
      ADD_FAILURE() << error;
    }
    return made;
  }();
  return lexicon;
}

// Each row goes through the same call. An ending's sound hangs on the last phoneme of the stem:
// KAET takes S, DAOG takes Z, and BAHS, ending in a hiss, takes IHZ.
TEST(Pronounce, WordsAndTheirFormsAreSaidByTheLexicon) {
  struct Case {
    const char* name;
    const char* word;
    const char* want;  // empty: left to the module
  };
  // Kept alive for the table's pointers.
  const std::string longest(kLongestWord, 'z');
  // One letter past the limit: 64 letters against the 63 of longest, so the two rows stand on
  // either side of kLongestWord.
  const std::string longer(kLongestWord + 1, 'A');
  // Spelling changes are undone before the lookup: "cities" is found as "city", "making" as
  // "make", "running" as "run". "wasn't" stays empty because the fixture has no "was", and "buss"
  // checks that "bus" is not found by taking one s off a double s.
  const Case cases[] = {
      {"as it is", "cat", "KAET"},
      {"capitalised", "Cat", "KAET"},
      {"mixed case", "cAt", "KAET"},
      {"plural after a voiceless sound", "cats", "KAETS"},
      {"plural after a voiced sound", "dogs", "DAOGZ"},
      {"plural after a hiss", "buses", "BAHSIHZ"},
      {"plural of -y", "cities", "SIHTIYZ"},
      {"third person after a vowel", "plays", "PLEYZ"},
      {"possessive", "John's", "JAANZ"},
      {"possessive after a hiss", "judge's", "JAHJIHZ"},
      {"plural possessive", "dogs'", "DAOGZ"},
      {"not after a vowel", "don't", "DOWNT"},
      {"not after a consonant", "wasn't", ""},
      {"will after a vowel", "we'll", "WIYL"},
      {"have after a vowel", "you've", "YUWV"},
      {"would after a consonant", "it'd", "IHTAXD"},
      {"are, by the table", "we're", "WIHR"},
      {"past after t", "wanted", "WAANTAXD"},
      {"past after a voiceless sound", "walked", "WAOKT"},
      {"past, e dropped", "maked", "MEYKT"},
      {"past, consonant doubled", "stopped", "STAAPT"},
      {"past after a vowel", "played", "PLEYD"},
      {"-ing", "walking", "WAOKIHNX"},
      {"-ing, e dropped", "making", "MEYKIHNX"},
      {"-ing, consonant doubled", "running", "RAHNIHNX"},
      {"acronym in the lexicon read as a word", "NASA", "NAESAX"},
      {"acronym spelled", "HTML", "EYCH TIY EHM EHL"},
      {"two letters spelled", "BW", "BIY DAHBAXLYUW"},
      {"short word in capitals is a word", "IT", "IHT"},
      {"acronym read as a word by the list", "FIFA", ""},
      {"seven capitals are no acronym", "ABCDEFG", ""},
      {"a lower-case unknown word", "zorgle", ""},
      {"no ending makes a word", "zorgles", ""},
      {"ss is no plural", "buss", ""},
      {"digits are not looked up", "cat5", ""},
      {"two apostrophes", "cat's'", ""},
      {"the longest word", longest.c_str(), ""},
      {"longer than that", longer.c_str(), ""},
  };
  for (const Case& c : cases) {
    // The trace puts the row's name into a failure message; EXPECT rather than ASSERT lets the
    // rows after a failed one still run.
    SCOPED_TRACE(c.name);
    // value_or turns "no result" into an empty string, which is how an empty want is matched.
    EXPECT_EQ(pronounce(fixture(), c.word).value_or(""), c.want);
  }
}

// "@" and "[" are the ASCII neighbours of "A" and "Z", so they check both ends of the capital
// range and that a character outside it gets an empty name.
TEST(Pronounce, LettersHaveTheirNames) {
  EXPECT_EQ(letter_name('A'), "EY");
  EXPECT_EQ(letter_name('z'), "ZIY");
  EXPECT_EQ(letter_name('W'), "DAHBAXLYUW");
  EXPECT_EQ(letter_name('@'), "");
  EXPECT_EQ(letter_name('['), "");
}

// Writes the parts as one string, P for phonetic and T for text, with brackets that make the cuts
// and the blanks at the ends of a part visible in a failed comparison.
std::string shown(const std::vector<SpeechPart>& parts) {
  std::string out;
  for (const SpeechPart& p : parts) {
    out += std::string(p.phonetic ? "P[" : "T[") + p.text + "]";
  }
  return out;
}

TEST(SpeechPlan, WordsTheLexiconSaysGoPhoneticTheRestAsText) {
  struct Case {
    const char* name;
    const char* line;
    const char* want;
  };
  // A sign joins the phonetic part before it if the driver can read it there, otherwise it opens a
  // text part. In "cat-zorgle" the hyphen becomes the blank of "KAET "; in the quotes row the
  // opening quote has no part before it and is text.
  const Case cases[] = {
      {"all known, signs kept", "A cat, a dog.", "P[AX KAET, AX DAOG.]"},
      {"an unknown word between", "cat zorgle dog", "P[KAET ]T[zorgle ]P[DAOG]"},
      {"unknown first", "zorgle cat", "T[zorgle ]P[KAET]"},
      {"quotes around a word", "'cat' \"dog\"", "T[']P[KAET]T[' \"]P[DAOG]T[\"]"},
      {"hyphenated parts", "well-known", "P[WEHL NOWN]"},
      {"hyphen before an unknown part", "cat-zorgle", "P[KAET ]T[zorgle]"},
      {"digits stay text", "cat 42", "P[KAET ]T[42]"},
      {"a dollar sign is never phonetic", "cat $", "P[KAET ]T[$]"},
      {"acronym spelled", "HTML", "P[EYCH TIY EHM EHL]"},
      {"empty line", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shown(plan_speech(fixture(), c.line)), c.want);
  }
  // Without a lexicon the whole line is text.
  EXPECT_EQ(shown(plan_speech(Lexicon(), "cat dog")), "T[cat dog]");
}

TEST(SpeechPlan, PhoneticWordsAreShownOneByOne) {
  // The comma comes out as a string of its own, and the blank after it adds no empty one.
  EXPECT_EQ(phonetic_words("DHAX KAET, SAET."),
            (std::vector<std::string>{"DHAX", "KAET", ",", "SAET", "."}));
  EXPECT_EQ(phonetic_words("  "), std::vector<std::string>{});
}

TEST(DriverCodes, TheyAreTheDriversCodesInItsOrder) {
  // ASSERT stops the test here when the sizes differ, because the loop below uses an index of one
  // table to read the other.
  ASSERT_EQ(kDriverCodes.size(), kPhonemeCodes.size());
  for (size_t i = 0; i < kDriverCodes.size(); ++i) {
    EXPECT_STREQ(kDriverCodes[i].code, kPhonemeCodes[i].code) << i;
  }
  size_t length = 0;
  // "D" is a code too, as in DAOG, so this checks that the longer "DH" wins and that length covers
  // only those two letters, leaving "AX" for the next match.
  EXPECT_EQ(match_driver_code("DHAX", &length), driver_code_index("DH"));
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(match_driver_code("X", &length), -1);
  EXPECT_EQ(driver_code_index("ZZ"), -1);
}

}  // namespace
