// rulesasm: turns the pronunciation rule source (zedera/talk.rules) into the table
// bytes of zedera/rules_format.h, writes them as a C++ include, and reads table bytes
// back as text. A build-time tool; the notation is explained at the top of talk.rules.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zedera/rules_format.h"

struct RulesAssembly {
  std::vector<uint8_t> bytes;
  RulesLayout layout{};
  std::array<uint16_t, kLetterCount> records_per_letter{};
  uint16_t letter_record_count = 0;
  uint16_t phoneme_count = 0;
  // The source line behind each stretch of bytes, for the comments of the include.
  struct Note {
    uint16_t offset;
    int line;
    std::string text;
  };
  std::vector<Note> notes;
};

// Assembles the whole source. On failure gives false and one message of the form
// "file:line: what is wrong".
[[nodiscard]] bool assemble_rules(std::string_view source, std::string_view file_name,
                                  RulesAssembly* assembly, std::string* error);

// Reads table bytes back into the notation of the source (without comments), so
// that assembling the text again gives the same bytes. On malformed bytes gives
// false and a message naming the offset.
[[nodiscard]] bool dump_rules(std::span<const uint8_t> bytes, const RulesLayout& layout,
                              std::string* text, std::string* error);

// The C++ include that holds the bytes (kRulesBytes) and their layout (kRulesLayout).
[[nodiscard]] std::string rules_include(const RulesAssembly& assembly, std::string_view file_name);
