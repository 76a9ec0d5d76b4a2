// Tests of the exception file loader: the byte rules, the capacity stops and the
// layout of EXCEPTIONS and XLATIONS.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "zedera/talk.h"
#include "zedera/test_recording_host.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Words are stored low byte first: bytes 0x9A 0x01 give 0x019A, 410. Both offset and offset + 1
// must lie inside the area, because nothing is checked here.
uint16_t word_at(const uint8_t* bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// The dictionary read back through its layout; checks that records follow one
// another in entry order and that the end mark stands right after the last entry.
Entries dictionary() {
  const auto& exceptions = exceptions_area();
  const auto& xlations = xlations_area();
  Entries entries;
  size_t at = 0;
  size_t record = 0;
  for (;;) {
    // The ASSERT forms only work in functions returning void, so a broken layout is reported here
    // without ending the walk.
    EXPECT_LE(at + 2, exceptions.size());
    const uint16_t key_length = word_at(exceptions.data(), at);
    if (key_length == 0) break;
    // Entries must stay within the entry limit, but the end mark is held only to the size of the
    // whole area, since it may stand behind a full 4096 bytes.
    EXPECT_LE(at + 4 + key_length, kExceptionEntryBytes);
    // The second word of an entry is the offset of its record in XLATIONS. With no gaps allowed it
    // equals the running total of the records before it.
    EXPECT_EQ(word_at(exceptions.data(), at + 2), record);
    const uint16_t text_length = word_at(xlations.data(), record);
    EXPECT_GE(text_length, 1);
    EXPECT_LE(record + 2 + text_length, kXlationsSize);
    entries.emplace_back(
        std::string(exceptions.begin() + static_cast<long>(at) + 4,
                    exceptions.begin() + static_cast<long>(at) + 4 + key_length),
        std::string(xlations.begin() + static_cast<long>(record) + 2,
                    xlations.begin() + static_cast<long>(record) + 2 + text_length));
    // HELLO=/HEH LOW takes 4 + 5 = 9 bytes here and 2 + 8 = 10 in XLATIONS, so the next entry is
    // at 9 and its record at 10.
    at += 4 + key_length;
    record += 2 + text_length;
  }
  return entries;
}

class Exceptions : public ::testing::Test {
 protected:
  Exceptions() {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/zedera_exc_XXXXXX";
    EXPECT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  ~Exceptions() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  std::string file(const std::string& contents, const std::string& name = "TEST.EXC") {
    const std::string path = folder_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the contents are written out
    // before the path is used. Binary mode keeps CR, LF and Ctrl-Z as given.
    std::ofstream(path, std::ios::binary) << contents;
    return path;
  }
  // Repeated calls in one test overwrite the same TEST.EXC, and each must succeed with 0.
  Entries load(const std::string& contents) {
    EXPECT_EQ(LOAD_EXCEPTION(file(contents).c_str()), 0);
    return dictionary();
  }

  // The dictionary is global state. Constructing this member resets it, so no test sees entries of
  // an earlier one. The module starts closed, and loading works all the same.
  TalkSetup setup_;
  std::string folder_;
};

TEST_F(Exceptions, ByteRules) {
  struct Case {
    const char* name;
    std::string contents;
    Entries want;
  };
  // LF is dropped everywhere, while CR ends a translation but is an ordinary character in a key:
  // AB, CR, LF, C=D gives the key AB, CR, C. Only the first = divides a line. Literals are split
  // after \x1a because a hex escape takes in every hex digit that follows, so \x1aD would be read
  // as one escape.
  const std::vector<Case> cases{
      {"CR LF lines and [ at line start",
       "HELLO=/HEH LOW\r\n[WORLD]=WERLD\r\n",
       {{"HELLO", "/HEH LOW"}, {"WORLD", "WERLD"}}},
      {"blanks and case", "hello = /heh low\r\n", {{"HELLO", " /HEH LOW"}}},
      {"last line without line end dropped",
       "HELLO=/HEH LOW\r\n[WORLD]=WERLD",
       {{"HELLO", "/HEH LOW"}}},
      {"blank line joins the next key", "\r\nWORLD=WERLD\r\n", {{"\rWORLD", "WERLD"}}},
      {"no key, no translation", "=ABC\r\nABC=\r\n", {}},
      {"Ctrl-Z in a key ends the file",
       "A=B\r\nC\x1a"
       "D=E\r\nF=G\r\n",
       {{"A", "B"}}},
      {"Ctrl-Z after a translation commits it",
       "A=B\x1a"
       "C=D\r\n",
       {{"A", "B"}}},
      {"LF-only lines are one unfinished line", "A=B\nC=D\n", {}},
      {"LF-only lines with a final Ctrl-Z", "A=B\nC=D\n\x1a", {{"A", "BC=D"}}},
      {"tilde and blank dropped from a key", "K~E Y=V=W\r\n", {{"KEY", "V=W"}}},
      {"CR alone ends lines", "A=B\rC=D\r", {{"A", "B"}, {"C", "D"}}},
      {"tab is a blank", "A\tB=\tC\r\n", {{"AB", " C"}}},
      {"bit 7 cleared, then upper case", "\xC1\xE2=\xE3$\r\n", {{"AB", "C$"}}},
      {"bracket removes the last key character",
       "{ABC}=X\r\nAB{C=Y\r\nAB[C=Z\r\n[=W\r\n",
       {{"{ABC", "X"}, {"A{C", "Y"}, {"A[C", "Z"}}},
      {"line without = runs into the next", "AB\r\nC=D\r\n", {{"AB\rC", "D"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load(c.contents), c.want);
  }
}

// A key matches a word of exactly its characters: neither a key that begins the word
// nor a word that begins a key is found, and the first line with the key wins.
TEST_F(Exceptions, LookupMatchesWholeKeysOnly) {
  load("HELLO=A\r\nHE=B\r\nHELLO=C\r\nHELLOS=D\r\n");
  struct Case {
    const char* word;
    const char* want;
  };
  for (const Case& c :
       {Case{"HELLO", "A"}, Case{"HE", "B"}, Case{"HELLOS", "D"}, Case{"HELL", ""}, Case{"H", ""},
        Case{"HELLOX", ""}, Case{"HEX", ""}, Case{"HELLOSX", ""}, Case{"JELLO", ""}}) {
    SCOPED_TRACE(c.word);
    const std::string word = c.word;
    const std::span<const uint8_t> found =
        find_exception({reinterpret_cast<const uint8_t*>(word.data()), word.size()});
    // An empty result means not found. It cannot be mistaken for an entry, as a line without a
    // translation is never stored.
    EXPECT_EQ(std::string(found.begin(), found.end()), c.want);
  }
}

TEST_F(Exceptions, EntryCapacityStopsAtTheFirstLineThatDoesNotFit) {
  // Keys of 6 characters take 10 bytes each: 409 fit in 4096 bytes (4090).
  std::string contents;
  // Counting from 100 keeps each number at three digits, so all keys have 6 characters. The 410th,
  // KEY509, would need 4100 bytes.
  for (int i = 0; i < 410; ++i) contents += "KEY" + std::to_string(100 + i) + "=X\r\n";
  contents += "A=B\r\n";  // would fit, but loading has stopped
  const Entries entries = load(contents);
  // Must be an ASSERT: back() on an empty list is undefined.
  ASSERT_EQ(entries.size(), 409u);
  EXPECT_EQ(entries.back().first, "KEY508");
  EXPECT_EQ(word_at(exceptions_area().data(), 4090), 0);  // the end mark
}

TEST_F(Exceptions, EntriesFillingAll4096BytesLeaveTheEndMarkBehindThem) {
  std::string contents;
  for (int i = 0; i < 409; ++i) contents += "KEY" + std::to_string(100 + i) + "=X\r\n";
  contents += "AB=C\r\n";  // 4090 + 6 = 4096
  const Entries entries = load(contents);
  ASSERT_EQ(entries.size(), 410u);
  // The limit counts entries alone, so the mark goes into the bytes past 4096.
  EXPECT_EQ(word_at(exceptions_area().data(), 4096), 0);
}

TEST_F(Exceptions, TranslationCapacityStopsTheFile) {
  // A=B's record is 2 + 1 = 3 bytes and C's length word 2, leaving 8187 characters for the text.
  const std::string fits(8192 - 3 - 2, 'T');  // after A=B's record: 8192 exactly
  const Entries entries = load("A=B\r\nC=" + fits + "\r\nD=E\r\n");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].second.size(), fits.size());
  // One more T needs 8193 bytes. The line is then left out whole, not cut short, and D=E is not
  // loaded either, though its 3 bytes would fit.
  EXPECT_EQ(load("A=B\r\nC=" + fits + "T\r\nD=E\r\n"), (Entries{{"A", "B"}}));
}

TEST_F(Exceptions, SecondFileReplacesTheFirst) {
  load("ONE=1\r\nTWO=2\r\n");
  EXPECT_EQ(load("THREE=3\r\n"), (Entries{{"THREE", "3"}}));
}

TEST_F(Exceptions, FailedOpenGivesTheDosErrorAndEmptiesTheDictionary) {
  // Something must be loaded first, or the check for an empty dictionary would prove nothing.
  load("ONE=1\r\n");
  // DOS error 2 is file not found; 3, below, is path not found, as the folder NO does not exist.
  EXPECT_EQ(LOAD_EXCEPTION((folder_ + "/MISSING.EXC").c_str()), 2);
  EXPECT_TRUE(dictionary().empty());
  load("ONE=1\r\n");
  EXPECT_EQ(LOAD_EXCEPTION((folder_ + "/NO/SUCH.EXC").c_str()), 3);
  EXPECT_TRUE(dictionary().empty());
}

TEST_F(Exceptions, FailedReadEndsTheFileKeepingCommittedLines) {
  std::string contents;
  // Each line is 10 bytes, 1000 in all, so the file needs a second read.
  for (int i = 0; i < 100; ++i) contents += "KEY" + std::to_string(100 + i) + "=X\r\n";
  int reads = 0;
  setup_.host.read_fault = [&](int16_t, uint16_t count, uint16_t*) -> std::optional<DosError> {
    EXPECT_EQ(count, kExceptionReadBlock);
    // The first read goes through and the second fails with 5. load() still expects 0 from
    // LOAD_EXCEPTION, so a failed read counts as the end of the file and not as an error.
    if (++reads == 2) return 5;
    return std::nullopt;
  };
  const Entries entries = load(contents);
  // The first 512 bytes hold 51 whole lines (10 bytes each) and the start of the next.
  EXPECT_EQ(entries.size(), 51u);
}

TEST_F(Exceptions, CloseKeepsTheDictionaryAndOpenAfterCloseEmptiesIt) {
  ASSERT_TRUE(OPEN_TALK());
  // Loaded after opening, because opening a closed module empties the dictionary.
  load("HELLO=/HEH LOW\r\n");
  ASSERT_TRUE(OPEN_TALK());  // already open: kept
  EXPECT_EQ(dictionary().size(), 1u);
  CLOSE_TALK();
  EXPECT_EQ(dictionary().size(), 1u);
  ASSERT_TRUE(OPEN_TALK());
  // The emptying belongs to the open that follows a close, not to the close itself, which is why
  // the entry was still there one step earlier.
  EXPECT_TRUE(dictionary().empty());
}

}  // namespace
