// Tests of the translator through TALK with a recording driver.

#include "zedera/talk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "zedera/test_recording_host.h"
#include "zedera/test_translation_cases.h"

namespace {

class Talk : public ::testing::Test {
 protected:
  Talk() {
    EXPECT_TRUE(OPEN_TALK());
    setup_.host.calls.clear();
  }

  // Each character through TALK, then the carriage return that ends the text.
  std::vector<std::string> talk(const std::string& text) {
    setup_.host.calls.clear();
    for (char c : text) TALK(static_cast<uint8_t>(c));
    TALK(0x0D);
    return setup_.host.spoken();
  }

  void load_dictionary(const std::string& contents) {
    char folder[] = "/tmp/zedera_talk_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/TEST.EXC";
    std::ofstream(path, std::ios::binary) << contents;
    ASSERT_EQ(LOAD_EXCEPTION(path.c_str()), 0);
    std::remove(path.c_str());
    std::remove(folder);
  }

  TalkSetup setup_;
};

TEST_F(Talk, TranslationExamples) {
  for (const TranslationCase& c : translation_cases()) {
    SCOPED_TRACE(c.name);
    empty_exceptions();
    if (c.with_dictionary) load_dictionary(kTestDictionaryFile);
    EXPECT_EQ(talk(c.text), c.spoken);
  }
}

TEST_F(Talk, CharacterClasses) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> spoken;
  };
  const std::vector<Case> cases{
      {"silent break", "A;B", {"AX", "B"}},
      {"at sign", "X@Y", {"EHKS", "IY"}},
      {"separators spoken alone", "A-B (C)", {"AX", "-", "B", " ", "(", "K", ")"}},
      {"brace opens a word, closes it", "{X}", {"{EHKS", "}"}},
      {"apostrophe copied", "'S", {"'S"}},
      {"bit 7 cleared", "\xC1\xE2", {"AEB"}},
      {"carriage return with bit 7 is a separator",
       "A\x8D"
       "B",
       {"AX", "\r", "B"}},
      {"control character", "A\tB", {"AX", "\t", "B"}},
      {"delete", "A\x7F", {"AX", "\x7F"}},
      {"digits and letters in one word", "B2B", {"BTUWB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(talk(c.text), c.spoken);
  }
}

TEST_F(Talk, FullWordBufferDropsTheNextCharacter) {
  // 127 W fill the word; the 128th speaks them, is dropped, and 126 characters fit.
  EXPECT_EQ(talk(std::string(128, 'W')), std::vector<std::string>{std::string(126, 'W')});
  // The 129th and 130th X form a new word.
  std::string first = "EHKS";
  while (first.size() < 126) first += "KS";
  EXPECT_EQ(talk(std::string(130, 'X')), (std::vector<std::string>{first, "EHKSKS"}));
}

TEST_F(Talk, PhonemeBufferFillsCharacterByCharacter) {
  // B and 62 X make 125 characters; the next X's rule has room for its K only.
  std::string want = "B";
  for (int i = 0; i < 62; ++i) want += "KS";
  EXPECT_EQ(talk("B" + std::string(70, 'X')), std::vector<std::string>{want + "K"});
}

TEST_F(Talk, LongTranslationIsCutAt126) {
  load_dictionary("LONG=" + std::string(130, 'A') + "\r\nFULL=" + std::string(126, 'B') + "\r\n");
  EXPECT_EQ(talk("LONG"), std::vector<std::string>{std::string(126, 'A')});
  EXPECT_EQ(talk("FULL"),
            std::vector<std::string>{std::string(126, 'B')});  // no room for the blank
}

TEST_F(Talk, FirstEntryOfAKeyWins) {
  load_dictionary("MAKE=ONE\r\nMAKE=TWO\r\nMAK=THREE\r\n");
  EXPECT_EQ(talk("make"), std::vector<std::string>{"ONE "});
}

TEST_F(Talk, NothingWhileClosedAndPendingWordDiscardedOnClose) {
  TALK('A');
  TALK('B');
  EXPECT_EQ(pending_word_length(), 2);
  CLOSE_TALK();
  EXPECT_EQ(pending_word_length(), 0);
  EXPECT_TRUE(talk("MAKE").empty());
  ASSERT_TRUE(OPEN_TALK());
  EXPECT_EQ(talk("CD"), std::vector<std::string>{"KD"});  // nothing of AB left
}

// The state at load: closed, no word pending, no dictionary, the default driver.
TEST_F(Talk, ResetGoesBackToTheStateAtLoad) {
  load_dictionary("MAKE=ONE\r\n");
  SET_VNAME("OTHER.EXE");
  TALK('A');
  reset_zedera();
  EXPECT_TRUE(talk_closed());
  EXPECT_EQ(pending_word_length(), 0);
  EXPECT_EQ(driver_path()[0], '\0');
  EXPECT_TRUE(find_exception(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("MAKE"), 4))
                  .empty());
  ASSERT_TRUE(OPEN_TALK());
  EXPECT_EQ(talk("CD"), std::vector<std::string>{"KD"});  // nothing of A left
}

TEST_F(Talk, TranslateWordForTools) {
  std::array<uint8_t, kPhonemeCapacity> out{};
  auto translated = [&](const std::string& word, bool dictionary) {
    const uint16_t n = translate_word(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(word.data()), word.size()),
        dictionary, out);
    return std::string(out.begin(), out.begin() + n);
  };
  load_dictionary(kTestDictionaryFile);
  EXPECT_EQ(translated("people", false), "PIYPL");
  EXPECT_EQ(translated("hello", false), "/HEHLOW");
  EXPECT_EQ(translated("hello", true), "/HEH LOW ");
  CLOSE_TALK();  // needs no open module and calls no driver
  setup_.host.calls.clear();
  EXPECT_EQ(translated("NIGHT", true), "NAYT");
  EXPECT_TRUE(setup_.host.calls.empty());
}

}  // namespace
