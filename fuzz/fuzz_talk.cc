// TALK on any text, with a recording voice driver and, when the first input byte asks
// for it, an exception dictionary read from the input. Beyond not crashing: no string
// reaches the driver with more than 126 characters before its '$', no word is left
// pending after the closing carriage return, and the driver receives exactly one
// string for each separator and each word that translates to something, in order.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/memory_file_host.h"
#include "zedera/talk.h"

namespace {

constexpr size_t kMaxInput = 8192;
constexpr uint8_t kCarriageReturn = 0x0D;
// A translation longer than the phoneme buffer, one with '$' inside, one for a
// separator and one that leaves nothing but the added blank.
constexpr char kDictionary[] =
    "HELLO=/HEH LOW\r\nWORLD=WE$RL$D\r\n,=KAAMAX\r\nQ=$$\r\n"
    "LONG=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\r\n";

// A resident driver that records what it is asked to speak.
class RecordingDriver : public MemoryFileHost {
 public:
  std::vector<std::string> spoken;

  bool voice_vector_set() override { return true; }
  bool voice_call(IntRegs* regs) override {
    const auto function = static_cast<uint8_t>(regs->ax >> 8);
    if (function == static_cast<uint8_t>(VoiceFunction::IDENTIFY)) {
      regs->ax = kVoiceIdentification;
      return true;
    }
    if (function == static_cast<uint8_t>(VoiceFunction::SPEAK)) {
      size_t length = 0;
      while (length <= kPhonemeCapacity && regs->ds_bx[length] != '$') ++length;
      require(length <= kPhonemeCapacity, "no string has more than 126 characters before its $");
      spoken.emplace_back(reinterpret_cast<const char*>(regs->ds_bx), length);
    }
    regs->ax = 0;
    return true;
  }
};

enum class Kind : uint8_t { kWord, kBreak, kSeparator };

Kind kind_of(uint8_t ch) {
  if (ch == '\'' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || ch == '{') {
    return Kind::kWord;
  }
  if ((ch >= 0x3A && ch <= 0x40) || ch == '~') return Kind::kBreak;
  return Kind::kSeparator;
}

// What the driver should hear for one word, up to the first '$' as it reads it.
void expect_word(const std::string& word, std::vector<std::string>* want) {
  if (word.empty()) return;
  uint8_t out[kPhonemeCapacity];
  const uint16_t count = translate_word(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(word.data()), word.size()), true,
      out);
  if (count == 0) return;
  const void* dollar = std::memchr(out, '$', count);
  const size_t shown =
      dollar == nullptr ? count : static_cast<size_t>(static_cast<const uint8_t*>(dollar) - out);
  want->emplace_back(reinterpret_cast<const char*>(out), shown);
}

// The words and separators of the text as TALK gathers them.
std::vector<std::string> expected_strings(std::span<const uint8_t> text) {
  std::vector<std::string> want;
  std::string word;
  auto finish = [&] {
    expect_word(word, &want);
    word.clear();
  };
  for (uint8_t ch : text) {
    if (ch == kCarriageReturn) {
      finish();
      continue;
    }
    ch &= 0x7F;
    if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
    switch (kind_of(ch)) {
      case Kind::kWord:
        if (word.size() == kWordCapacity) {
          finish();  // the character that found the word full is dropped
        } else {
          word.push_back(static_cast<char>(ch));
        }
        break;
      case Kind::kBreak:
        finish();
        break;
      case Kind::kSeparator:
        finish();
        word.push_back(static_cast<char>(ch));
        finish();
        break;
    }
  }
  finish();
  return want;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return -1;
  static RecordingDriver driver;
  ScopedHost use(driver);
  driver.spoken.clear();

  // Opening a closed module empties the dictionary, so it is loaded afterwards.
  require(OPEN_TALK(), "the recording driver is found");
  // Bit 0: a dictionary from the input, up to its first NUL; bit 1: the fixed one.
  std::span<const uint8_t> text(data + 1, size - 1);
  if ((data[0] & 1) != 0) {
    const void* nul = std::memchr(text.data(), 0, text.size());
    const size_t file_size =
        nul == nullptr ? text.size()
                       : static_cast<size_t>(static_cast<const uint8_t*>(nul) - text.data());
    driver.open(text.data(), file_size, 512, SIZE_MAX);
    READ_EXCEPTIONS(MemoryFileHost::kHandle);
    text = text.subspan(nul == nullptr ? text.size() : file_size + 1);
  } else if ((data[0] & 2) != 0) {
    driver.open(reinterpret_cast<const uint8_t*>(kDictionary), sizeof kDictionary - 1, 512,
                SIZE_MAX);
    READ_EXCEPTIONS(MemoryFileHost::kHandle);
  }

  for (uint8_t ch : text) TALK(ch);
  TALK(kCarriageReturn);
  require(pending_word_length() == 0, "no word is pending after the closing carriage return");
  const std::vector<std::string> heard = driver.spoken;
  CLOSE_TALK();

  require(heard == expected_strings(text),
          "the driver hears each word and separator once, in order, as translated");
  return 0;
}
