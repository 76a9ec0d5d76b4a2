// Building the checks' '$'-messages in a fixed buffer, and the words the domain
// messages use for each domain type.
#pragma once

#include <array>
#include <cstdint>

#include "checks/findings.h"
#include "grammar/statements.h"
#include "library/format.h"

namespace checks_detail {

inline constexpr uint16_t kLineFieldWidth = 5;

// The domain's name, and its word in the end-of-file "Incomplete" lines (IF/ELSE), from
// the catalogue.
inline const char* domain_word(DomainType type) { return domain_facts(type).name; }
inline const char* incomplete_word(DomainType type) { return domain_facts(type).listed; }

// A console line under construction; text that does not fit is cut, and finish()
// always leaves room for CR LF '$'.
class MessageText {
 public:
  static constexpr uint16_t kCapacity = 96;

  MessageText& add(const char* asciiz) {
    for (; *asciiz != '\0' && used_ < kCapacity - 3; ++asciiz) text_[used_++] = *asciiz;
    return *this;
  }
  MessageText& add_bytes(const uint8_t* bytes, uint16_t count) {
    for (uint16_t i = 0; i < count && used_ < kCapacity - 3; ++i) {
      text_[used_++] = static_cast<char>(bytes[i]);
    }
    return *this;
  }
  // A line number right-justified in 5 characters, leading zeros as blanks.
  MessageText& add_line_number(uint16_t line) {
    std::array<uint8_t, kLineFieldWidth> field{};
    CBDA_LZS(line, field.data(), kLineFieldWidth);
    return add_bytes(field.data(), kLineFieldWidth);
  }
  // Ends the text with CR LF and '$'.
  const char* finish() {
    text_[used_] = '\r';
    text_[used_ + 1] = '\n';
    text_[used_ + 2] = '$';
    used_ = 0;
    return text_.data();
  }

 private:
  std::array<char, kCapacity> text_{};
  uint16_t used_ = 0;
};

}  // namespace checks_detail
