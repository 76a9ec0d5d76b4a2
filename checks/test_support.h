// Test code only: hand-built TVECTs and a fixture with a captured console and the
// checks and compiler state back at program start.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "checks/checks.h"
#include "compiler/state.h"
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

  // Copies the bytes into the compiler's TVECT and sets its length.
  void load() const { load_with_length(static_cast<uint16_t>(data_.size())); }
  void load_with_length(uint16_t length) const {
    tvect.bytes.fill(0xEE);
    for (size_t i = 0; i < data_.size() && i < tvect.bytes.size(); ++i) tvect.bytes[i] = data_[i];
    tvect.length = length;
  }

 private:
  static uint8_t lo(uint32_t v) { return static_cast<uint8_t>(v & 0xFF); }
  static uint8_t hi(uint32_t v) { return static_cast<uint8_t>((v >> 8) & 0xFF); }
  std::vector<uint8_t> data_;
};

inline TvectBuilder tvect_of() { return TvectBuilder{}; }

// The console is captured; messages print without line prefix unless a test
// turns it on.
class ChecksTest : public ::testing::Test {
 protected:
  ChecksTest() : use_(fake_) {
    reset_compiler_state();
    reset_checks();
    line_prefix_state = 0;
  }

  // Loads a TVECT as line `line` of the source.
  static void at_line(uint16_t line, const TvectBuilder& built) {
    run_counters.lines = line;
    built.load();
  }

  std::string take_output() {
    std::string text = fake_.out;
    fake_.out.clear();
    return text;
  }

  FakeHost fake_;

 private:
  ScopedHost use_;
};
