// The pronouncing lexicon zsay reads (english.lex, lexicon_format.h): checked whole when
// it is taken in, then searched in place. How a word of running text is looked up
// (case, endings, acronyms) is pronounce.h's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class Lexicon {
 public:
  // Reads and checks the file; false, with the reason in *error, when it cannot be read
  // or is not a well-formed lexicon file (the lexicon is then empty).
  bool load(const std::string& path, std::string* error);
  // The same for bytes already read.
  bool adopt(std::string bytes, std::string* error);

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The index of the entry whose key is word (upper case), if any.
  std::optional<size_t> find(std::string_view word) const;
  // Entry i (below size()): its key and its phonemes as indices into kDriverCodes.
  std::string_view key(size_t i) const;
  std::span<const uint8_t> phonemes(size_t i) const;
  // Its phonemes as the driver's codes run together ("/HEHLOW").
  std::string codes(size_t i) const;

 private:
  size_t entry_at(size_t i) const;

  std::string bytes_;
  size_t count_ = 0;
};
