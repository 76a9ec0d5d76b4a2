// Tests of what zsay reads besides plain text: SSML, the marks --punct and -k say, and
// the IPA of --ipa.
#include "programs/zsay/ssml.h"

#include <gtest/gtest.h>

#include <string>

#include "programs/zsay/ipa.h"
#include "programs/zsay/spoken_marks.h"

namespace {

// The pieces as text: "T[...]" for text, "R150" and "P62" for changes.
std::string shown(const std::vector<SsmlPiece>& pieces) {
  // The pieces are joined with nothing between them, so the string pins both their order and where
  // text is split: a text left whole as "T[a b c]" differs from "T[a]T[b c]".
  std::string out;
  for (const SsmlPiece& p : pieces) {
    switch (p.kind) {
      case SsmlPiece::Kind::kText:
        out += "T[" + p.text + "]";
        break;
      case SsmlPiece::Kind::kRate:
        // The value is printed as it stands, so an expected "R262" also pins how a scaled rate is
        // rounded.
        out += "R" + std::to_string(p.value);
        break;
      case SsmlPiece::Kind::kPitch:
        out += "P" + std::to_string(p.value);
        break;
    }
  }
  return out;
}

// Each document is read with a normal rate of 175 and a normal pitch of 50, and the expected
// numbers follow from these. 150% of 175 is 262.5, cut to 262; +20% on 50 gives 60; "slow" gives
// 131 and "x-high" 75. Other normal values in the call below would change these results.
TEST(Ssml, EachElementOnItsCases) {
  struct Case {
    const char* name;
    const char* document;
    const char* want;
  };
  // In the nested case the inner "slow" is 131, the same as without an outer element, so a named
  // rate scales the normal rate and not the enclosing 262. The inner end tag goes back to 262, the
  // outer one to 175. Blanks next to a change are dropped: "a " before prosody becomes T[a]. The
  // endless pause has more seconds than 64 bits hold and must still count as a long one.
  const Case cases[] = {
      {"speak around text", "<speak>Hello there</speak>", "T[Hello there]"},
      {"no speak element at all", "just text", "T[just text]"},
      {"xml declaration and comment", "<?xml version='1.0'?><!-- hi --><speak>a</speak>", "T[a]"},
      {"unknown tags skipped, their text read",
       "<speak><voice name='x'><emphasis>big</emphasis></voice><mark name='m'/></speak>", "T[big]"},
      {"a tag is never read, even with attributes", "<speak><audio src='a.wav'/>b</speak>", "T[b]"},
      {"line ends and tabs are blanks", "<speak>a\n\tb\r\nc</speak>", "T[a b c]"},
      {"break is a comma", "<speak>a<break/>b</speak>", "T[a, b]"},
      {"strong break a sentence end", "<speak>a<break strength='strong'/>b</speak>", "T[a. b]"},
      {"long break by time", "<speak>a<break time=\"1s\"/>b</speak>", "T[a. b]"},
      {"short break by time", "<speak>a<break time='200ms'/>b</speak>", "T[a, b]"},
      {"500 ms is long", "<speak>a<break time='500ms'/>b</speak>", "T[a. b]"},
      {"no break", "<speak>a<break strength='none'/>b</speak>", "T[ab]"},
      {"characters", "<speak><say-as interpret-as='characters'>abc1</say-as></speak>",
       "T[A B C one]"},
      {"spell-out", "<speak><say-as interpret-as='spell-out'>IBM</say-as></speak>", "T[I B M]"},
      {"cardinal", "<speak><say-as interpret-as='cardinal'>1,234</say-as></speak>",
       "T[one thousand two hundred thirty four]"},
      {"ordinal", "<speak><say-as interpret-as='ordinal'>21</say-as></speak>", "T[twenty first]"},
      {"not a number stays", "<speak><say-as interpret-as='ordinal'>x</say-as></speak>", "T[x]"},
      {"telephone", "<speak><say-as interpret-as='telephone'>+1 555-1234</say-as></speak>",
       "T[plus one, five five five, one two three four]"},
      {"date month first", "<speak><say-as interpret-as='date'>12/25/2024</say-as></speak>",
       "T[12/25/2024]"},
      {"date day first",
       "<speak><say-as interpret-as='date' format='dmy'>25.12.2024</say-as></speak>",
       "T[12/25/2024]"},
      {"date year first",
       "<speak><say-as interpret-as='date' format='ymd'>2024-12-25</say-as></speak>",
       "T[12/25/2024]"},
      {"unknown interpret-as reads the text",
       "<speak><say-as interpret-as='unit'>5 km</say-as></speak>", "T[5 km]"},
      {"sub says its alias", "<speak><sub alias='World Wide Web'>WWW</sub> site</speak>",
       "T[World Wide Web site]"},
      {"entities", "<speak>&lt;a&gt; &amp; &quot;b&quot; &apos;c&apos; &#65; &bogus;</speak>",
       "T[<a> & \"b\" 'c' A &bogus;]"},
      {"a lone < is text", "<speak>a < b</speak>", "T[a < b]"},
      {"a line end as an entity is a blank", "<speak>a&#10;b</speak>", "T[a b]"},
      {"a pause of no end of seconds", "<speak>a<break time='99999999999999999999s'/>b</speak>",
       "T[a. b]"},
      {"paragraphs end sentences", "<speak><p>a</p><p>b</p></speak>", "T[a. b.]"},
      {"prosody rate and back", "<speak>a <prosody rate='slow'>b</prosody> c</speak>",
       "T[a]R131T[b]R175T[c]"},
      {"prosody percentages", "<speak><prosody rate='150%' pitch='+20%'>b</prosody></speak>",
       "R262P60T[b]R175P50"},
      {"prosody words per minute and pitch words",
       "<speak><prosody rate='300' pitch='x-high'>b</prosody></speak>", "R300P75T[b]R175P50"},
      {"prosody volume alone changes nothing",
       "<speak>a <prosody volume='loud'>b</prosody> c</speak>", "T[a b c]"},
      {"nested prosody",
       "<speak><prosody rate='fast'>a<prosody rate='slow'>b</prosody>c</prosody></speak>",
       "R262T[a]R131T[b]R262T[c]R175"},
      {"an end tag with no start", "<speak>a</prosody>b</speak>", "T[ab]"},
      {"a tag that never closes", "<speak>a <break", "T[a <break]"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    // Every case fails at the same source line, so the trace is what tells which one it was.
    SCOPED_TRACE(c.name);
    // The left side is a std::string, so the contents are compared, not pointers. EXPECT lets the
    // remaining cases run after a failure.
    EXPECT_EQ(shown(read_ssml(c.document, 175, 50)), c.want);
  }
}

TEST(SpokenMarks, PunctuationAndCapitals) {
  struct Case {
    const char* name;
    const char* line;
    // An empty string selects all marks, as --punct does without characters; with ";" the comma in
    // "a, b; c" stays unnamed.
    const char* marks;
    const char* want;
  };
  // A comma, period or semicolon stays after its name so that the pause survives, while brackets,
  // slashes and quotes give way to theirs. Blanks are added only where a name would touch a word:
  // "x/y" becomes "x slash y".
  const Case cases[] = {
      {"pause marks keep the pause", "Hi, you.", "", "Hi comma, you period."},
      {"other marks replaced", "a (b) c", "", "a left bracket b right bracket c"},
      {"apostrophe inside a word is no mark", "don't 'x'", "", "don't apostrophe x apostrophe"},
      {"only the given marks", "a, b; c", ";", "a, b semicolon; c"},
      {"a mark against a word", "x/y", "", "x slash y"},
      {"no marks", "plain words", "", "plain words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(with_punctuation_names(c.line, c.marks), c.want);
  }
  // Only a capital that begins a word is named: the N in "O'Neil" follows an apostrophe inside the
  // word and gets no second "capital".
  EXPECT_EQ(with_capitals_named("Hello big World, O'Neil"),
            "capital Hello big capital World, capital O'Neil");
  EXPECT_EQ(with_capitals_named(""), "");
}

// The expected IPA is spelled as UTF-8 bytes. A \x escape takes in every hex digit after it, so a
// letter from a to f directly behind one would need the literal split.
TEST(Ipa, CodesBecomeIpa) {
  struct Case {
    const char* phonemes;
    const char* want;
  };
  // The slash leaves no trace in the output, "_" becomes a blank, QX yields nothing, and a sign
  // that is no code, such as "&", passes through.
  for (const Case& c :
       {Case{"/HEHLOW , WERLD .", "h\xC9\x9Blo\xCA\x8A , w\xC9\x9Dld ."},
        Case{"DHAX", "\xC3\xB0\xC9\x99"}, Case{"/HEH_LOW", "h\xC9\x9B lo\xCA\x8A"},
        Case{"SHIHNX", "\xCA\x83\xC9\xAA\xC5\x8B"}, Case{"QX", ""}, Case{"&", "&"}, Case{"", ""}}) {
    SCOPED_TRACE(c.phonemes);
    EXPECT_EQ(ipa_line(c.phonemes), c.want);
  }
}

}  // namespace
