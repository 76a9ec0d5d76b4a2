// Parse results by line text.
#include "checker/parse_cache.h"

#include <algorithm>
#include <cstring>

#include "grammar/engine.h"
#include "grammar/script_grammar.h"

namespace checker {

// Looks up the line and capacity, runs the engine on a miss, and copies the kept bytes into the
// caller's buffer on a hit. Both paths stamp the entry with the current generation. trim() drops
// entries with an older stamp, then starts a new generation.
bool ParseCache::parse(const uint8_t* asciiz_line, uint8_t* tvect, uint16_t capacity,
                       uint16_t* result) {
  std::string key(reinterpret_cast<const char*>(asciiz_line));
  // The capacity decides overflows, so it is part of what the result depends on.
  key.push_back('\0');
  key.append(reinterpret_cast<const char*>(&capacity), sizeof capacity);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    Entry entry{};
    entry.parsed =
        PARSE_STATEMENT(asciiz_line, tvect, capacity, script_grammar(), 0, &entry.result);
    // A success keeps at most capacity bytes; a failure keeps the reason byte, or nothing when
    // capacity is 0.
    const size_t kept =
        entry.parsed ? std::min<size_t>(entry.result, capacity) : (capacity > 0 ? 1 : 0);
    entry.tvect.assign(tvect, tvect + kept);
    it = entries_.emplace(std::move(key), std::move(entry)).first;
  } else {
    std::copy(it->second.tvect.begin(), it->second.tvect.end(), tvect);
  }
  it->second.used = generation_;
  *result = it->second.result;
  return it->second.parsed;
}

void ParseCache::trim() {
  std::erase_if(entries_, [this](const auto& item) { return item.second.used < generation_; });
  ++generation_;
}

}  // namespace checker
