// Tests of the shipped exception file zedera/english.exc: it loads whole through the
// module's loader, every entry is reached by its own key, and the copy beside zsay is
// the file itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "zedera/talk.h"

namespace {

struct Line {
  std::string key;
  std::string xlation;
};

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file's lines, split at CR LF; the file must end with one.
std::vector<Line> file_lines(const std::string& bytes) {
  std::vector<Line> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "no CR LF after the last line: " << bytes.substr(at);
      break;
    }
    const std::string line = bytes.substr(at, end - at);
    const size_t equals = line.find('=');
    EXPECT_NE(equals, std::string::npos) << line;
    lines.push_back({line.substr(0, equals), line.substr(equals + 1)});
    at = end + 2;
  }
  return lines;
}

uint16_t word_at(const uint8_t* bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// The characters TALK gathers into a word, less "{", which the loader rewrites.
bool key_character(char ch) {
  return ch == '\'' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z');
}

// True when the text is driver codes run together, read longest first as the driver
// reads them.
bool driver_codes_only(std::string_view text) {
  static const std::set<std::string_view> codes = {
      "AA", "AE", "AH", "AO", "AX", "EH", "ER", "IH", "IX", "IY", "OH", "UH",
      "AY", "AW", "EY", "OW", "UW", "B",  "/C", "CH", "DH", "D",  "F",  "G",
      "/H", "J",  "K",  "L",  "M",  "NX", "N",  "P",  "R",  "SH", "S",  "TH",
      "T",  "V",  "WH", "W",  "Y",  "ZH", "Z",  "DX", "Q",  "RX", "LX", "QX"};
  while (!text.empty()) {
    if (text.size() >= 2 && codes.count(text.substr(0, 2))) {
      text.remove_prefix(2);
    } else if (codes.count(text.substr(0, 1))) {
      text.remove_prefix(1);
    } else {
      return false;
    }
  }
  return true;
}

class ShippedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = read_bytes(SHIPPED_EXCEPTION_FILE);
    ASSERT_FALSE(bytes_.empty()) << "cannot read " << SHIPPED_EXCEPTION_FILE;
    lines_ = file_lines(bytes_);
    ASSERT_EQ(LOAD_EXCEPTION(SHIPPED_EXCEPTION_FILE), 0);
  }
  void TearDown() override { empty_exceptions(); }

  std::string bytes_;
  std::vector<Line> lines_;
};

TEST_F(ShippedFile, EveryLineIsCommittedWithinTheCapacity) {
  const auto& exceptions = exceptions_area();
  const auto& xlations = xlations_area();
  size_t at = 0;
  size_t record = 0;
  size_t entries = 0;
  for (const Line& line : lines_) {
    SCOPED_TRACE(line.key);
    ASSERT_LE(at + 4, size_t{kExceptionEntryBytes}) << "not loaded: no room for the entry";
    const uint16_t key_length = word_at(exceptions.data(), at);
    ASSERT_EQ(key_length, line.key.size()) << "not loaded as written";
    ASSERT_EQ(word_at(exceptions.data(), at + 2), record);
    EXPECT_EQ(std::string(exceptions.begin() + static_cast<long>(at) + 4,
                          exceptions.begin() + static_cast<long>(at) + 4 + key_length),
              line.key);
    const uint16_t text_length = word_at(xlations.data(), record);
    ASSERT_EQ(text_length, line.xlation.size());
    EXPECT_EQ(std::string(xlations.begin() + static_cast<long>(record) + 2,
                          xlations.begin() + static_cast<long>(record) + 2 + text_length),
              line.xlation);
    at += 4 + key_length;
    record += 2 + text_length;
    ++entries;
  }
  EXPECT_EQ(entries, lines_.size());
  EXPECT_LE(at, size_t{kExceptionEntryBytes});
  EXPECT_LE(record, size_t{kXlationsSize});
  EXPECT_EQ(word_at(exceptions.data(), at), 0) << "the end mark follows the last entry";
  std::cout << lines_.size() << " entries, EXCEPTIONS " << at << " of " << kExceptionEntryBytes
            << " bytes, XLATIONS " << record << " of " << kXlationsSize << " bytes\n";
}

TEST_F(ShippedFile, EveryKeyIsAWordAndEveryTranslationDriverCodes) {
  std::set<std::string> keys;
  for (const Line& line : lines_) {
    SCOPED_TRACE(line.key);
    EXPECT_TRUE(keys.insert(line.key).second) << "the key is repeated";
    EXPECT_FALSE(line.key.empty());
    EXPECT_LE(line.key.size(), size_t{kWordCapacity});
    for (char ch : line.key) EXPECT_TRUE(key_character(ch)) << "'" << ch << "'";
    EXPECT_LT(line.xlation.size(), size_t{kPhonemeCapacity});
    EXPECT_TRUE(driver_codes_only(line.xlation)) << line.xlation;
  }
}

// No key is shadowed: the word is spoken by its own entry, with the blank the
// translator adds, in any letter case the text has.
TEST_F(ShippedFile, EveryEntryIsReachedByItsKey) {
  const auto& xlations = xlations_area();
  size_t record = 0;
  std::vector<uint8_t> out(kPhonemeCapacity);
  for (const Line& line : lines_) {
    SCOPED_TRACE(line.key);
    const std::span<const uint8_t> key(reinterpret_cast<const uint8_t*>(line.key.data()),
                                       line.key.size());
    const std::span<const uint8_t> found = find_exception(key);
    EXPECT_EQ(found.data(), xlations.data() + record + 2);
    record += 2 + line.xlation.size();

    std::string lower = line.key;
    for (char& ch : lower) {
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + ('a' - 'A'));
    }
    const uint16_t count =
        translate_word({reinterpret_cast<const uint8_t*>(lower.data()), lower.size()}, true, out);
    EXPECT_EQ(std::string(out.begin(), out.begin() + count), line.xlation + " ");
  }
}

// An entry that the rules already say the same way only takes room: the file is
// regenerated whenever the rules change.
TEST_F(ShippedFile, NoEntryRepeatsTheRules) {
  std::vector<uint8_t> out(kPhonemeCapacity);
  for (const Line& line : lines_) {
    SCOPED_TRACE(line.key);
    const uint16_t count = translate_word(
        {reinterpret_cast<const uint8_t*>(line.key.data()), line.key.size()}, false, out);
    EXPECT_NE(std::string(out.begin(), out.begin() + count), line.xlation);
  }
}

TEST(ShippedFileBesideZsay, IsTheSameFile) {
  EXPECT_EQ(read_bytes(BESIDE_ZSAY_EXCEPTION_FILE), read_bytes(SHIPPED_EXCEPTION_FILE));
}

}  // namespace
