// The activation memo: an open-addressed hash table of outcomes with a short probe run,
// and a byte arena for the tokens of successful activations, both reused for every line.
#include "grammar/memo.h"

#include <algorithm>

namespace {

static_assert((kMemoSlots & (kMemoSlots - 1)) == 0, "the slot index is masked");

// All four key fields enter the hash. The shifts fold high bits down because the mask keeps only
// the low 12.
std::size_t slot_of(const MemoKey& key) {
  uint32_t h = key.first * 0x9E3779B1u;
  h ^= (static_cast<uint32_t>(key.position) << 16 | key.count) * 0x85EBCA77u;
  h ^= key.group_body ? 0xC2B2AE3Du : 0u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 13;
  return h & (kMemoSlots - 1);
}

bool same_key(const MemoKey& a, const MemoKey& b) {
  return a.first == b.first && a.position == b.position && a.count == b.count &&
         a.group_body == b.group_body;
}

// A failure has no tokens to replay, and an end count at or below the entry count gives 0 instead
// of wrapping. Entry count 4 and end count 12 give 8 bytes.
uint16_t token_length(const MemoKey& key, const MemoOutcome& outcome) {
  return outcome.success && outcome.end_count > key.count
             ? static_cast<uint16_t>(outcome.end_count - key.count)
             : 0;
}

}  // namespace

// The generation wrapped: outcomes of the old generation 1 would look current.
void ActivationMemo::new_generation_count() {
  for (Slot& s : slots_) s.generation = 0;
  generation_ = 1;
}

void ActivationMemo::new_seen_count() {
  // Entries left from before the wrap could equal a reused line number and report a new key as
  // met.
  seen_.fill(0);
  seen_line_ = 1;
}

const MemoOutcome* ActivationMemo::find(const MemoKey& key, std::span<const uint8_t>* tokens) {
  ++stats_.lookups;
  std::size_t at = slot_of(key);
  for (std::size_t i = 0; i < kMemoProbes; ++i, at = (at + 1) & (kMemoSlots - 1)) {
    const Slot& s = slots_[at];
    // Nothing is removed within a line, so a stale slot proves that the key was not stored further
    // along.
    if (s.generation != generation_) return nullptr;  // slots fill in probe order
    if (same_key(s.key, key)) {
      ++stats_.hits;
      *tokens =
          std::span<const uint8_t>(tokens_).subspan(s.tokens_at, token_length(s.key, s.outcome));
      return &s.outcome;
    }
  }
  return nullptr;
}

bool ActivationMemo::store(const MemoKey& key, const MemoOutcome& outcome,
                           std::span<const uint8_t> tokens) {
  const std::size_t used = stats_.token_bytes;
  const std::size_t outcome_limit = kMemoSlots - outcomes_below_;
  const std::size_t token_limit = kMemoTokenBytes - token_bytes_below_;
  // Testing used > token_limit first keeps the subtraction from wrapping if the cap was lowered
  // below what is already recorded.
  if (stats_.stored >= outcome_limit || tokens.size() != token_length(key, outcome) ||
      used > token_limit || tokens.size() > token_limit - used) {
    ++stats_.refused;
    return false;
  }
  std::size_t at = slot_of(key);
  for (std::size_t i = 0; i < kMemoProbes; ++i, at = (at + 1) & (kMemoSlots - 1)) {
    Slot& s = slots_[at];
    // A stale slot or the same key's slot is taken. Replacing an outcome still counts as stored,
    // and its old token bytes stay used until the next line.
    if (s.generation == generation_ && !same_key(s.key, key)) continue;
    std::copy(tokens.begin(), tokens.end(), tokens_.begin() + static_cast<std::ptrdiff_t>(used));
    s = Slot{generation_, key, static_cast<uint32_t>(used), outcome};
    ++stats_.stored;
    stats_.token_bytes = static_cast<uint32_t>(used + tokens.size());
    return true;
  }
  ++stats_.refused;
  return false;
}

void ActivationMemo::set_limits(std::size_t outcomes, std::size_t token_bytes) {
  // Clamping keeps the difference from wrapping. A cap of 100 outcomes is kept as 4096 - 100 =
  // 3996.
  outcomes_below_ = kMemoSlots - std::min(outcomes, kMemoSlots);
  token_bytes_below_ = kMemoTokenBytes - std::min(token_bytes, kMemoTokenBytes);
}
