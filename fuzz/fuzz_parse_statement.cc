// PARSE_STATEMENT with the shipped table on any line of up to 256 bytes. Beyond not
// crashing: a success leaves a token vector that walks token by token to exactly its
// length behind a statement head with a known code, with variable and label
// references in their forms; a failure leaves a known reason byte and a furthest
// position within the line; the compiled parser (the default, handing the line to the
// memo engine after a number of nests that the input's length picks), the memo engine
// and the plain engine give the same result, byte for byte, and the memo keeps every
// line to at most a million elements.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_check.h"
#include "grammar/engine.h"
#include "grammar/script_grammar.h"
#include "grammar/statements.h"

namespace {

constexpr size_t kLineChars = 256;
constexpr uint16_t kCapacity = 256;
constexpr uint8_t kNumber = 0x01;
constexpr uint8_t kText = 0x03;
constexpr uint8_t kName = 0x04;
constexpr uint8_t kKeyword = 0x05;
constexpr uint8_t kOverflow = 0xFD;
constexpr uint16_t kSetCode = 141;

struct Parse {
  bool ok = false;
  uint16_t result = 0;
  uint8_t* tvect = nullptr;  // exactly the capacity, on the heap, so ASan sees a write past it
};

uint16_t word_at(const uint8_t* bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The size of the token at `at`, or 0 when it is not a token that fits in `length`.
size_t token_size(const uint8_t* t, size_t at, size_t length) {
  if (at + 2 > length) return 0;
  size_t size = 0;
  switch (t[at]) {
    case kNumber:
      size = 5;
      break;
    case kText:
      size = 2u + t[at + 1];
      break;
    case kName:
      size = t[at + 1] == 0 ? 0 : 2u + t[at + 1];
      break;
    case kKeyword:
      size = 2u + 2u * t[at + 1];
      break;
    default:
      return 0;
  }
  return at + size <= length ? size : 0;
}

bool known_code(uint16_t code) { return statement_facts(code) != nullptr; }

void check_success(const uint8_t* t, uint16_t length) {
  require(length >= 4 && length <= kCapacity, "a success holds at least the head, within capacity");
  const bool overflowed = t[0] == kOverflow;
  // After an overflow the first byte holds 0xFD instead of the head's 0x05.
  require(t[0] == kKeyword || overflowed, "a success begins with the statement head");
  require(t[1] == 0x01, "the head is a keyword token with one value");
  const uint16_t code = word_at(t, 2);
  require(known_code(code), "the statement code is a known one");
  size_t at = 4;
  size_t tokens = 0;
  while (at < length) {
    const size_t size = token_size(t, at, length);
    require(size != 0, "the TVECT walks token by token to exactly its length");
    if (tokens == 0 && code == kSetCode) {
      require(t[at] == kKeyword && t[at + 1] == 1, "SET is followed by its option's sub-code");
      const uint16_t sub = word_at(t, at + 2);
      require(sub >= 1 && sub <= 108, "the SET sub-code is 1 to 108");
    }
    if (code == 0) {
      require(t[at] == kKeyword && t[at + 1] == 1 && t[at + 3] == 0,
              "a label is followed only by its character tokens");
    }
    if (t[at] == kKeyword) {
      require(t[at + 1] <= 2, "keyword tokens carry 0, 1 or 2 values");
      if (t[at + 1] == 2) {
        // A variable reference: (0, kind) and the variable's number.
        require(word_at(t, at + 2) == 0 && word_at(t, at + 4) <= 2,
                "a variable reference holds 0 and its kind 0 to 2");
        require(at + size < length && t[at + size] == kNumber,
                "a variable reference is followed by its number");
      } else if (t[at + 1] == 0) {
        // A label reference: the marker, then 1 to 8 character tokens.
        size_t chars = 0;
        for (size_t next = at + size;
             next + 4 <= length && t[next] == kKeyword && t[next + 1] == 1 && t[next + 3] == 0;
             next += 4) {
          ++chars;
        }
        require(chars >= 1, "a label reference names at least one character");
      }
    }
    at += size;
    ++tokens;
  }
  if (code == 0) require(tokens >= 1 && tokens <= 8, "a label keeps 1 to 8 characters");
  if (code == 0xFFFF) require(tokens == 0, "a comment line is the head alone");
  if (code == kSetCode) require(tokens >= 1, "SET has its option");
}

void check_failure(const uint8_t* t, uint16_t furthest, size_t line_length) {
  const uint8_t reason = t[0];
  // An overflow's 0xFD never survives a failure: unless the parse aborted, the label
  // alternative ran last and wrote its head at byte 0. The shipped table is valid.
  require(reason == 0x00 || reason == 0xFE || reason == 0xFF,
          "a failure's reason is syntax, GFAIL or budget");
  require(furthest <= line_length, "the furthest position lies within the line");
}

Parse run(const uint8_t* text, uint8_t* tvect) {
  Parse p;
  p.tvect = tvect;
  std::memset(tvect, 0xA5, kCapacity);
  p.ok = PARSE_STATEMENT(text, tvect, kCapacity, script_grammar(), 0, &p.result);
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kLineChars) return -1;  // not a line the reader gives
  const void* nul = std::memchr(data, 0, size);
  const size_t length =
      nul == nullptr ? size : static_cast<size_t>(static_cast<const uint8_t*>(nul) - data);

  // Exactly the line and its NUL, so a read past the terminator is caught.
  auto* text = new uint8_t[length + 1];
  std::memcpy(text, data, length);
  text[length] = 0;
  static uint8_t* const memo_tvect = new uint8_t[kCapacity];
  static uint8_t* const plain_tvect = new uint8_t[kCapacity];
  static uint8_t* const compiled_tvect = new uint8_t[kCapacity];

  set_parse_engine(ParseEngine::kCompiled);
  set_compiled_call_limit(size % 7 == 0 ? kCompiledCallLimit : static_cast<uint32_t>(size % 7 * 3));
  const Parse compiled = run(text, compiled_tvect);
  set_compiled_call_limit(kCompiledCallLimit);
  set_parse_engine(ParseEngine::kMemo);
  const Parse memo = run(text, memo_tvect);
  set_parse_engine(ParseEngine::kCompiled);
  require(compiled.ok == memo.ok && compiled.result == memo.result,
          "the compiled parser and the memo engine give the same result");
  require(std::memcmp(compiled.tvect, memo.tvect, memo.ok ? memo.result : 1) == 0,
          "the compiled parser and the memo engine leave the same TVECT");
  // With the memo a line costs at most some thousands of elements; far more means a
  // repeated activation was parsed again, which can grow exponentially.
  constexpr uint64_t kMemoElements = 1000000;
  require(last_parse_counts().elements <= kMemoElements,
          "with the memo no line takes more than a million elements");
  if (memo.ok) {
    check_success(memo.tvect, memo.result);
  } else {
    check_failure(memo.tvect, memo.result, length);
  }

  // Each level of brackets doubles the plain engine's work (or more); beyond this many
  // the plain run is left out so that the fuzzer does not stall on it.
  constexpr size_t kPlainBrackets = 6;
  size_t brackets = 0;
  for (size_t i = 0; i < length; ++i) brackets += text[i] == '(' || text[i] == '[';
  if (brackets <= kPlainBrackets) {
    set_parse_memo(false);
    const Parse plain = run(text, plain_tvect);
    set_parse_memo(true);
    require(plain.ok == memo.ok && plain.result == memo.result,
            "the memo and the plain engine give the same result");
    require(std::memcmp(plain.tvect, memo.tvect, memo.ok ? memo.result : 1) == 0,
            "the memo and the plain engine leave the same TVECT");
  }
  delete[] text;
  return 0;
}
