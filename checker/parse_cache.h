// The engine's result for each line text met recently, so that checking an edited
// script again parses only the lines that changed (the language server keeps one
// per document). Parsing is a pure function of the line's text, so a cached result
// is the result.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace checker {

class ParseCache {
 public:
  // PARSE_STATEMENT of the shipped grammar from the start node on the NUL-terminated
  // line, from the cache when the line was parsed before. On success the TVECT's
  // bytes are as the engine leaves them; on failure its first byte is the reason.
  [[nodiscard]] bool parse(const uint8_t* asciiz_line, uint8_t* tvect, uint16_t capacity,
                           uint16_t* result);
  // Forgets the lines not parsed since the last trim, so the cache holds what the
  // current text needs and no more.
  void trim();
  [[nodiscard]] size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    bool parsed;
    uint16_t result;
    std::vector<uint8_t> tvect;  // the token bytes, or the reason byte
    uint64_t used;               // the generation that last read it
  };
  std::unordered_map<std::string, Entry> entries_;
  uint64_t generation_ = 1;
};

}  // namespace checker
