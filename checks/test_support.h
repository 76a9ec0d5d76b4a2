// Test code only: hand-built TVECTs, a sink that keeps the classic text of every
// finding and counts it as taviq does, and a fixture with the checks back at program
// start and a captured console (for the variable report).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "checks/checks.h"
#include "checks/finding_text.h"
#include "library/host_fake.h"

// Appends tokens in the conventions of the shipped grammar table.
class TvectBuilder {
 public:
  TvectBuilder& head(uint16_t code) { return bytes({0x05, 0x01, lo(code), hi(code)}); }
  // One 0x05 0x01 ch 0x00 token per character.
  TvectBuilder& label_chars(const std::string& name) {
    for (char ch : name) bytes({0x05, 0x01, static_cast<uint8_t>(ch), 0x00});
    return *this;
  }
  TvectBuilder& marker() { return bytes({0x05, 0x00}); }
  TvectBuilder& number(uint32_t value) {
    return bytes({0x01, lo(value & 0xFFFF), hi(value & 0xFFFF), lo(value >> 16), hi(value >> 16)});
  }
  // kind 0 N, 1 S, 2 V; then the NUMBER token.
  TvectBuilder& variable(uint16_t kind, uint32_t number_value) {
    bytes({0x05, 0x02, 0x00, 0x00, lo(kind), hi(kind)});
    return number(number_value);
  }
  TvectBuilder& keyword(uint16_t value) { return bytes({0x05, 0x01, lo(value), hi(value)}); }
  TvectBuilder& text(const std::string& body) {
    bytes({0x03, static_cast<uint8_t>(body.size())});
    for (char ch : body) bytes({static_cast<uint8_t>(ch)});
    return *this;
  }
  TvectBuilder& bytes(std::initializer_list<uint8_t> more) {
    data_.insert(data_.end(), more);
    return *this;
  }

  // Copies the bytes into the shared 256-byte test TVECT (the rest 0xEE) and gives
  // the line that holds them, its length cut to the buffer as the compiler cuts it.
  ParsedLine load(uint16_t line = 1) const {
    return load_with_length(static_cast<uint16_t>(data_.size()), line);
  }
  ParsedLine load_with_length(uint16_t length, uint16_t line = 1) const {
    static std::array<uint8_t, kTestTvectCapacity> buffer;
    buffer.fill(0xEE);
    for (size_t i = 0; i < data_.size() && i < buffer.size(); ++i) buffer[i] = data_[i];
    const size_t held = length < buffer.size() ? length : buffer.size();
    return ParsedLine{std::span<const uint8_t>(buffer.data(), held), line};
  }

 private:
  static constexpr size_t kTestTvectCapacity = 256;
  static uint8_t lo(uint32_t v) { return static_cast<uint8_t>(v & 0xFF); }
  static uint8_t hi(uint32_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); }
  std::vector<uint8_t> data_;
};

inline TvectBuilder tvect_of() { return TvectBuilder{}; }

// Every finding as taviq would print it without a line prefix (message, then the
// overlap's detail line), counted as taviq counts it; the findings themselves kept.
class TextSink : public FindingSink {
 public:
  void found(const Finding& finding) override {
    findings.push_back(finding);
    if (const char* message = FINDING_MESSAGE(finding)) text += dollar_text(message);
    if (const char* detail = FINDING_DETAIL(finding)) text += dollar_text(detail);
    const FindingCount count = counted_as(finding.kind);
    if (count == FindingCount::kWarning) ++warnings;
    if (count == FindingCount::kSyntaxError) ++syntax_errors;
  }

  std::string text;
  std::vector<Finding> findings;
  uint16_t warnings = 0;
  uint16_t syntax_errors = 0;

 private:
  static std::string dollar_text(const char* dollar) {
    std::string out;
    for (; *dollar != '$'; ++dollar) out += *dollar;
    return out;
  }
};

class ChecksTest : public ::testing::Test {
 protected:
  ChecksTest() : use_(fake_) { reset_checks(); }

  // The text of the findings since the last call, and of what was printed (the
  // variable report).
  std::string take_output() {
    std::string text = sink_.text + fake_.out;
    sink_.text.clear();
    fake_.out.clear();
    return text;
  }

  // Loads a TVECT as line `line` of the source.
  void at_line(uint16_t line, const TvectBuilder& built) { line_ = built.load(line); }

  ParsedLine line_{};
  TextSink sink_;
  FakeHost fake_;

 private:
  ScopedHost use_;
};
