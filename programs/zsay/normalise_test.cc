// Tests of the normaliser: one table with a row per rule and its edges, then the
// transliteration of UTF-8 and of bytes that are not UTF-8.
#include "programs/zsay/normalise.h"

#include <gtest/gtest.h>

#include <string>

#include "programs/zsay/number_words.h"
#include "programs/zsay/transliterate.h"

namespace {

// Runs normalise over tables of input and expected text, then calls decode_utf8, transliterate and
// the number-word functions directly. The table tests share Case and the same loop: a row's text
// goes through normalise and the result must equal want to the byte, blanks and points included.
// Many rows pin where a rule stops, so a row that looks odd, such as "one,twenty three", guards
// the fallback and not the rule. No state passes between rows or tests, so a row can be added at
// any place in its table.
struct Case {
  // Label shown by SCOPED_TRACE when the row fails. It takes no part in the comparison.
  const char* rule;
  std::string text;
  std::string want;
};

TEST(Normalise, EachRuleOnItsCases) {
  // Neighbouring rows mark the two sides of a limit: fifteen nines are still spelled as a
  // cardinal, while the next number, with sixteen digits, is read digit by digit. Four bare
  // figures may be a year, so 1999 is "nineteen ninety nine", yet a percent sign makes the same
  // figures a cardinal. Literals with \x escapes are split before a character that is itself a hex
  // digit: the escape takes as many hex digits as follow, so "\xA3" and "3" written as one literal
  // would be a single escape too large for a char.
  const Case cases[] = {
      // Cardinals.
      {"small cardinal", "I have 3 cats", "I have three cats"},
      {"zero", "0", "zero"},
      {"teens and tens", "13 40 99", "thirteen forty ninety nine"},
      {"hundreds", "105 cars", "one hundred five cars"},
      {"thousands separators", "1,234,567",
       "one million two hundred thirty four thousand five hundred sixty seven"},
      {"round thousands", "10,000 men", "ten thousand men"},
      {"groups must be three digits", "1,23", "one,twenty three"},
      {"a list of figures is no group", "1,2,3", "one,two,three"},
      {"large figure", "7000000000", "seven billion"},
      {"largest cardinal", "999999999999999",
       "nine hundred ninety nine trillion nine hundred ninety nine billion nine hundred ninety "
       "nine million nine hundred ninety nine thousand nine hundred ninety nine"},
      {"beyond the largest, digit by digit", "1000000000000000",
       "one zero zero zero zero zero zero zero zero zero zero zero zero zero zero zero"},
      {"leading zero, digit by digit", "007", "zero zero seven"},
      {"figure after letters", "A380 and MP3", "A three hundred eighty and MP three"},
      {"letters after a figure", "3D", "three D"},
      {"a word after a figure begins there", "5Mr Smith, 10etc.",
       "five mister Smith, ten et cetera."},
      // Negatives and decimals.
      {"negative", "it was -5 today", "it was minus five today"},
      {"negative decimal", "-0.25", "minus zero point two five"},
      {"a hyphen between figures is no minus", "5-3", "five-three"},
      {"decimal", "pi is 3.14", "pi is three point one four"},
      {"point without a figure before it", "take .5 of it", "take point five of it"},
      {"grouped with decimals", "1,000.5", "one thousand point five"},
      {"sentence end after a figure stays", "It cost 5.", "It cost five."},
      // Ordinals.
      {"ordinals", "1st 2nd 3rd 4th", "first second third fourth"},
      {"ordinals past twenty", "22nd 101st 12th 20th",
       "twenty second one hundred first twelfth twentieth"},
      {"ordinal in capitals", "21ST", "twenty first"},
      {"ordinal with separators", "1,000th", "one thousandth"},
      {"no ordinal inside a word", "1stop", "one stop"},
      // Years.
      {"year of the last century", "in 1999", "in nineteen ninety nine"},
      {"year in the first decade", "2005", "two thousand five"},
      {"recent year", "2024", "twenty twenty four"},
      {"round century", "1900", "nineteen hundred"},
      {"year with an oh", "1905", "nineteen oh five"},
      {"eleventh century", "1066", "ten sixty six"},
      {"first years of a millennium are cardinals", "1000 1009 2000",
       "one thousand one thousand nine two thousand"},
      {"decades", "the 1990s and '80s", "the nineteen nineties and 'eighties"},
      {"decade with an apostrophe", "1960's", "nineteen sixties"},
      // Times.
      {"time", "at 10:30", "at ten thirty"},
      {"time with an oh", "10:05", "ten oh five"},
      {"on the hour", "10:00", "ten o'clock"},
      {"twenty-four hour clock", "14:00 and 0:15", "fourteen hundred and zero fifteen"},
      {"seconds", "9:15:30", "nine fifteen and thirty seconds"},
      {"am and pm", "7:45pm, 9 a.m. and 10:00 AM", "seven forty five p m, nine a m and ten a m"},
      {"am ends the line", "at 5 p.m.", "at five p m."},
      {"no time past 23:59", "24:00 12:60", "twenty four:zero zero twelve:sixty"},
      // Money.
      {"dollars and cents", "$5.20", "five dollars and twenty cents"},
      {"one dollar, one cent", "$1.01", "one dollar and one cent"},
      {"cents alone", "$0.50", "fifty cents"},
      {"whole dollars", "$5 and $1", "five dollars and one dollar"},
      {"pounds",
       "\xC2\xA3"
       "3 or \xC2\xA3"
       "1.50",
       "three pounds or one pound and fifty pence"},
      {"euros",
       "\xE2\x82\xAC"
       "20",
       "twenty euros"},
      {"yen have no hundredths",
       "\xC2\xA5"
       "100",
       "one hundred yen"},
      {"big money with a scale word", "$2.5 million", "two point five million dollars"},
      {"grouped money", "$1,000,000", "one million dollars"},
      {"more than two decimals", "$5.125", "five point one two five dollars"},
      {"negative money", "-$3", "minus three dollars"},
      {"a dollar sign alone", "$ and $x", "$ and $x"},
      // Percentages.
      {"percent", "50%", "fifty percent"},
      {"decimal percent", "-2.5% growth", "minus two point five percent growth"},
      {"year-like percent is a cardinal", "1999%", "one thousand nine hundred ninety nine percent"},
      // Abbreviations.
      {"titles", "Dr. Smith and Mr. Jones met Mrs. Brown and Ms. Green",
       "doctor Smith and mister Jones met missus Brown and miz Green"},
      {"titles without a point before a name", "Mr Smith, Dr Who", "mister Smith, doctor Who"},
      {"no title without a name", "Dr and mr x", "Dr and mr x"},
      {"no bare title in lower case", "dr Who", "dr Who"},
      {"saint before a name", "St. Paul", "saint Paul"},
      {"street after a name", "Main St. is long", "Main street is long"},
      {"street after a figure", "5th St.", "fifth street."},
      {"versus, for example, that is", "A vs. B, e.g. x, i.e. y",
       "A versus B, for example x, that is y"},
      {"et cetera mid-sentence", "cats, dogs, etc. and more", "cats, dogs, et cetera and more"},
      {"et cetera ends a sentence", "cats, etc. Then", "cats, et cetera. Then"},
      {"abbreviation ends the line", "ask Prof.", "ask professor."},
      {"number before a figure", "No. 5", "number five"},
      {"no number before a word", "No. thanks", "No. thanks"},
      {"not inside a word", "dir. Amdr. Smith", "dir. Amdr. Smith"},
      {"ampersand between words", "salt & pepper, AT&T", "salt and pepper, AT&T"},
      // UTF-8 to ASCII.
      {"accented letters", "caf\xC3\xA9 na\xC3\xAFve Zo\xC3\xAB", "cafe naive Zoe"},
      {"letters without a mark",
       "S\xC3\xB8ren \xC3\x86sir Stra\xC3\x9F"
       "e",
       "Soren AEsir Strasse"},
      {"typographic quotes", "\xE2\x80\x9Chi\xE2\x80\x9D don\xE2\x80\x99t", "\"hi\" don't"},
      {"dashes and ellipsis",
       "a\xE2\x80\x93"
       "b wait\xE2\x80\xA6",
       "a-b wait..."},
      {"no spelling becomes a blank", "x\xE6\x97\xA5y", "x y"},
      {"Latin-1 byte that is not UTF-8", "caf\xE9", "cafe"},
      {"stray continuation byte",
       "a\x80"
       "b",
       "a b"},
      // Nothing to do.
      {"plain text unchanged", "Hello, world. How are you?", "Hello, world. How are you?"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    // The trace lasts until the end of the loop body, so a failure names its own row and no
    // earlier one.
    SCOPED_TRACE(c.rule);
    // EXPECT_EQ does not stop the test, so one run reports each failing row. The input is added to
    // the message because the macro itself prints only the expression, the result and the wanted
    // text.
    EXPECT_EQ(normalise(c.text), c.want) << c.text;
  }
}

// The corners of the rules above that a listener would hear first.
TEST(Normalise, CornersArePinned) {
  // Several rows meet the limits in number_words.cc. 1010 is the lowest value year_words reads in
  // pairs, giving 10 and 10, "ten ten", while 1009 in the table above stays a cardinal. For
  // "1995s" the wanted text is what year_words(1995) and then plural_of_last_word give: "nineteen
  // ninety five", then "fives". The money rows fix the place value of decimals: ".5" is fifty
  // cents and ".05" is five.
  const Case cases[] = {
      {"no dollars", "$0", "zero dollars"},
      {"one decimal digit is tenths of a dollar", "$5.5", "five dollars and fifty cents"},
      {"cents only, one digit", "$0.5", "fifty cents"},
      {"five cents", "$0.05", "five cents"},
      {"midnight on the 24-hour clock", "0:00", "zero hundred"},
      {"minutes that repeat the hour", "10:10", "ten ten"},
      {"a decade that is not round", "1995s", "nineteen ninety fives"},
      {"a zero-led four-digit figure is digits", "0800", "zero eight zero zero"},
      {"the earliest year read in pairs", "1010", "ten ten"},
      {"a year of the tens", "1910", "nineteen ten"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // Compares the whole string, so a doubled or lost blank between words fails as surely as a
    // wrong word.
    EXPECT_EQ(normalise(c.text), c.want) << c.text;
  }
}

TEST(Normalise, AddressesAreReadAsPeopleReadThem) {
  const Case cases[] = {
      {"web address, the scheme unsaid", "https://www.example.com/path",
       "w w w dot example dot com slash path"},
      {"plain http", "see http://example.org.", "see example dot org ."},
      {"www without a scheme", "www.bbc.co.uk", "w w w dot bbc dot co dot uk"},
      {"signs and figures inside", "www.a-b.com/x_y?id=42",
       "w w w dot a dash b dot com slash x underscore y question mark id equals four two"},
      {"e-mail address", "mail john.doe@example.org now",
       "mail john dot doe at example dot org now"},
      {"said in lower case", "WWW.BBC.CO.UK/News", "w w w dot bbc dot co dot uk slash news"},
      {"e-mail at the sentence end", "Write to me@here.net.", "Write to me at here dot net ."},
      {"no point after the at sign", "me@home", "me@home"},
      {"two at signs", "a@b@c.com", "a@b@c.com"},
      {"a figure after the last name", "a@b.c9", "a at b dot c nine"},
      {"a plain word with a point", "end.Then", "end.Then"},
      {"inside a word", "xwww.a.com", "xwww.a.com"},
      {"a figure before it stands apart", "2www.a.com", "two w w w dot a dot com"},
      {"www and a point alone", "www.$5", "w w w dot five dollars"},
      {"a point and a figure as its name", ".7@w.org", "dot seven at w dot org"},
      {"a figure in its name", "john2@x.org", "john two at x dot org"},
      {"a figure and a point in its name", "5.a@x.org", "five dot a at x dot org"},
      {"a figure ends a sentence", "It is 5. Then", "It is five. Then"},
      {"a point right after the at sign", "a@.b", "a@.b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // A failure here prints the address as written, which helps because several rows differ by a
    // single character.
    EXPECT_EQ(normalise(c.text), c.want) << c.text;
  }
}

TEST(Normalise, DatesFractionsAndTelephoneNumbers) {
  // A date must exist to be read as one. 2/30/2024 falls back to its three numbers with the
  // slashes kept, and in 2024-13-01 the last part becomes "zero one" because of its leading zero.
  // Two numbers with a slash are a fraction unless the upper is 0 or the lower is 1. Telephone
  // numbers are told by their grouping: "555-1234" is read in single digits with a comma between
  // groups, but with a blank instead of the hyphen the same figures are a cardinal and a pair
  // reading, "twelve thirty four".
  const Case cases[] = {
      {"month, day, year", "on 12/25/2024", "on December twenty fifth twenty twenty four"},
      {"short month and day", "1/5/1999", "January fifth nineteen ninety nine"},
      {"no thirteenth month", "13/25/2024", "thirteen/twenty five/twenty twenty four"},
      {"no February thirtieth", "2/30/2024", "two/thirty/twenty twenty four"},
      {"ISO date", "2024-12-25", "December twenty fifth twenty twenty four"},
      {"ISO date, no month 13", "2024-13-01", "twenty twenty four-thirteen-zero one"},
      {"month abbreviated", "Dec 25", "December twenty fifth"},
      {"month with a point and ordinal", "Sept. 3rd", "September third"},
      {"month in full", "May 1 and March 31", "May first and March thirty first"},
      {"no such day", "Feb 30", "Feb thirty"},
      {"a month word in lower case is no date", "may 5", "may five"},
      {"half", "1/2 cup", "one half cup"},
      {"three quarters", "3/4", "three quarters"},
      {"thirds", "2/3", "two thirds"},
      {"eighths", "5/8", "five eighths"},
      {"halves", "3/2", "three halves"},
      {"no fraction of zero or by one", "0/5 7/1", "zero/five seven/one"},
      {"local number", "call 555-1234", "call five five five, one two three four"},
      {"area code in brackets", "(555) 555-1234",
       "five five five, five five five, one two three four"},
      {"hyphens throughout", "555-555-1234", "five five five, five five five, one two three four"},
      {"country code and blanks", "+1 555 555 1234",
       "plus one, five five five, five five five, one two three four"},
      {"two figures with a blank are no number", "555 1234",
       "five hundred fifty five twelve thirty four"},
      {"too many digits", "555-12345",
       "five hundred fifty five-twelve thousand three hundred "
       "forty five"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // The commas in the wanted telephone numbers are part of the comparison, as are the slashes
    // and hyphens kept by the fallbacks.
    EXPECT_EQ(normalise(c.text), c.want) << c.text;
  }
}

TEST(Normalise, RomanNumeralsUnitsAndSigns) {
  const Case cases[] = {
      {"after a counting word", "Chapter IV", "Chapter four"},
      {"world war", "World War II ended", "World War two ended"},
      {"one after a counting word", "Part I", "Part one"},
      {"after an abbreviated counting word", "Vol. XII", "Vol. twelve"},
      {"after a name", "Henry VIII and Louis XIV", "Henry the eighth and Louis the fourteenth"},
      {"a lone I after a name is a pronoun", "Then I left", "Then I left"},
      {"not after a word in lower case", "the VI", "the VI"},
      {"not a numeral as usually written", "Chapter IIII", "Chapter IIII"},
      {"too large for a name", "Washington DC", "Washington DC"},
      {"not inside a word", "Chapter IVa", "Chapter IVa"},
      {"a figure after it stands apart", "Chapter IV2", "Chapter four two"},
      {"kilometres", "5 km", "five kilometers"},
      {"one kilometre", "1 km", "one kilometer"},
      {"unit without a blank", "10kg", "ten kilograms"},
      {"decimal with a unit", "2.5 cm", "two point five centimeters"},
      {"speed", "60 mph", "sixty miles per hour"},
      {"degrees Celsius",
       "20\xC2\xB0"
       "C",
       "twenty degrees Celsius"},
      {"degrees Fahrenheit",
       "-4\xC2\xB0"
       "F",
       "minus four degrees Fahrenheit"},
      {"bare degrees", "90\xC2\xB0", "ninety degrees"},
      {"bytes", "4 GB and 512 MB", "four gigabytes and five hundred twelve megabytes"},
      {"a unit needs its case", "5 Km", "five Km"},
      {"a word that begins like a unit", "5 mice", "five mice"},
      {"a year and a unit", "2000 m", "two thousand meters"},
      {"number sign", "#1 hit", "number one hit"},
      {"at between blanks", "me @ home", "me at home"},
      {"plus and equals", "2 + 2 = 4", "two plus two equals four"},
      {"signs inside words stay", "C++ a+b x=y", "C++ a+b x=y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // Rows that expect their own input back check that nothing was changed by a rule that nearly
    // applies, such as "Chapter IIII".
    EXPECT_EQ(normalise(c.text), c.want) << c.text;
  }
}

// The property matters beyond single spellings: whatever bytes come in, the text that goes out is
// plain ASCII.
TEST(Normalise, NothingAtOrAbove0x80Survives) {
  // Every two-byte value, well-formed or not, in the middle of a word.
  for (int first = 0; first < 256; ++first) {
    // The range 0x70 to 0xBF takes in the last ASCII characters and all 64 continuation bytes, so
    // a lead byte is met both with and without a byte that may follow it.
    for (int second = 0x70; second < 0xC0; ++second) {
      // Built from single characters because first may be 0: appending a char keeps the NUL, where
      // a C string would end at it.
      const std::string text =
          std::string("a") + static_cast<char>(first) + static_cast<char>(second) + "b";
      for (const char c : normalise(text)) {
        // The cast is needed where char is signed: byte 0xE9 would be negative there and pass as
        // less than 0x80. ASSERT leaves the test at the first bad byte, so one fault does not
        // print thousands of failures.
        ASSERT_LT(static_cast<uint8_t>(c), 0x80) << first << " " << second;
      }
    }
  }
}

// Fixes what a caller may rely on: a malformed sequence yields its first byte as the code point
// and a length of 1, so decoding goes on at the very next byte.
TEST(Transliterate, DecodingTakesMalformedBytesAsLatin1) {
  struct Decode {
    const char* name;
    std::string bytes;
    char32_t code_point;
    // Bytes used up by this code point. No row has 0, so a loop that advances by it keeps moving.
    size_t length;
  };
  // For the well-formed C3 A9 the bits are 0x03 shifted left by 6, plus 0x29, which is 0xE9. The
  // refused rows are those a plain bit decoder would accept: C0 AF would give 0x2F, a slash in two
  // bytes, ED A0 80 would give the surrogate 0xD800, and F4 90 80 80 would give 0x110000, one past
  // the last code point.
  const Decode cases[] = {
      {"ASCII", "a", U'a', 1},
      {"two bytes", "\xC3\xA9", U'\u00E9', 2},
      {"three bytes", "\xE2\x80\xA6", U'\u2026', 3},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"overlong", "\xC0\xAF", 0xC0, 1},
      {"surrogate", "\xED\xA0\x80", 0xED, 1},
      {"cut short", "\xE2\x80", 0xE2, 1},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0xF4, 1},
      {"continuation alone", "\xA9", 0xA9, 1},
  };
  for (const Decode& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = decode_utf8(c.bytes);
    EXPECT_EQ(d.code_point, c.code_point);
    EXPECT_EQ(d.length, c.length);
  }
  // The four bytes make one code point and so leave one blank, not four.
  EXPECT_EQ(transliterate("\xF0\x9F\x98\x80!"), " !");
}

// Calls the helpers directly, for values and endings that the sentences above do not reach.
TEST(NumberWords, OrdinalsAndPluralsOfTheLastWord) {
  EXPECT_EQ(ordinal_words(0), "zeroth");
  // Only the last word changes, and "eight" must gain a single h, not a second "th".
  EXPECT_EQ(ordinal_words(1'000'008), "one million eighth");
  EXPECT_EQ(ordinal_words(90), "ninetieth");
  EXPECT_EQ(plural_of_last_word("nineteen sixty"), "nineteen sixties");
  // The x case needs "es", unlike the y of "sixty" in the line above.
  EXPECT_EQ(plural_of_last_word("six"), "sixes");
  // 2100 lies just past the last range read in pairs, so it is a cardinal and not "twenty one
  // hundred".
  EXPECT_EQ(year_words(2100), "two thousand one hundred");
}

}  // namespace
