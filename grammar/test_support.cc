// Test helpers for grammar tables (see test_support.h).
#include "grammar/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "grammar/engine.h"

namespace {

// Turns a grammar source and an input line into one short string that a test can compare. A table
// from must_assemble goes to dump_parse, which runs PARSE_STATEMENT on a TVECT with guard bytes
// behind it and then gives either a failure text or the used bytes as read by dump_tvect. Misuse
// of the buffer also comes back as text, so it shows up as an ordinary mismatch.
constexpr uint8_t kCanary = 0xA5;
constexpr std::size_t kGuardBytes = 16;

// hex_from sets the width as well as the threshold: with 0x8000, 12 gives "12" and 0x8001 gives
// "0x8001"; a threshold above 0xFFFF gives eight digits.
std::string value_text(uint32_t v, uint32_t hex_from) {
  char buf[16];
  if (v >= hex_from) {
    std::snprintf(buf, sizeof buf, hex_from > 0xFFFF ? "0x%08X" : "0x%04X", v);
  } else {
    std::snprintf(buf, sizeof buf, "%u", v);
  }
  return buf;
}

}  // namespace

Grammar must_assemble(std::string_view source) {
  std::string error;
  Grammar g = assemble_grammar(source, &error, "test.gram");
  if (!g.ok) ADD_FAILURE() << error;
  return g;
}

std::string dump_tvect(std::span<const uint8_t> t) {
  std::string s;
  std::size_t at = 0;
  const auto word = [&](std::size_t i) { return static_cast<uint32_t>(t[i] | t[i + 1] << 8); };
  while (at < t.size()) {
    if (!s.empty()) s += ' ';
    const std::size_t left = t.size() - at;
    const auto kind = static_cast<Token>(t[at]);
    std::size_t length = 0;
    if (kind == Token::NUMBER) {
      length = 5;
    } else if ((kind == Token::TEXT || kind == Token::NAME) && left >= 2) {
      length = 2u + t[at + 1];
    } else if (kind == Token::KEYWORD && left >= 2) {
      length = 2u + 2u * t[at + 1];
    }
    // Length 0 means an unknown kind or a missing count byte. Past this check the token lies
    // wholly inside t, so the reads below need no checks of their own, and the loop advances.
    // Bytes 03 05 41 claim 7 with 3 left and give "?03 05 41".
    if (length == 0 || length > left) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "?%02X", t[at]);
      s += buf;
      for (std::size_t i = at + 1; i < t.size(); ++i) {
        std::snprintf(buf, sizeof buf, " %02X", t[i]);
        s += buf;
      }
      return s;
    }
    switch (kind) {
      case Token::NUMBER:
        s += value_text(word(at + 1) | word(at + 3) << 16, 0x80000000u);
        break;
      case Token::TEXT:
        s += "T" + quoted_bytes(t.subspan(at + 2, t[at + 1]));
        break;
      case Token::NAME:
        s += "N" + quoted_bytes(t.subspan(at + 2, t[at + 1]));
        break;
      case Token::KEYWORD: {
        s += "K[";
        for (std::size_t i = 0; i < t[at + 1]; ++i) {
          if (i > 0) s += ',';
          s += value_text(word(at + 2 + 2 * i), 0x8000);
        }
        s += "]";
        break;
      }
    }
    at += length;
  }
  return s;
}

std::string dump_parse(const GrammarDescriptor& grammar, std::string_view line, uint16_t capacity,
                       uint16_t start_node) {
  // A string_view need not end in a NUL, so the line is copied and one is added.
  std::vector<uint8_t> text(line.begin(), line.end());
  text.push_back(0);
  std::vector<uint8_t> tvect(capacity + kGuardBytes, kCanary);
  uint16_t result = 0;
  const bool ok =
      PARSE_STATEMENT(text.data(), tvect.data(), capacity, grammar, start_node, &result);
  // Checked before the result, so that an overrun is reported even when the parse failed.
  for (std::size_t i = capacity; i < tvect.size(); ++i) {
    if (tvect[i] != kCanary) return "WRITE PAST CAPACITY";
  }
  if (!ok) {
    char buf[32];
    // With capacity 0 the first byte belongs to the guard, so 0 is shown instead.
    std::snprintf(buf, sizeof buf, "fail@%u #%02X", result, capacity > 0 ? tvect[0] : 0);
    return buf;
  }
  if (result > capacity) return "COUNT ABOVE CAPACITY";
  if (result == 0) return "(empty)";
  return dump_tvect(std::span<const uint8_t>(tvect.data(), result));
}

std::string dump_parse(const Grammar& grammar, std::string_view line, uint16_t capacity) {
  const GrammarDescriptor d = grammar.descriptor();
  return dump_parse(d, line, capacity, 0);
}
