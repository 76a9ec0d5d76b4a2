// Recording and replay of recurring activations for the memo engine: which activations
// are worth recording, what an outcome holds, and how it is put back in place.
#include "grammar/memo_replay.h"

#include <algorithm>
#include <span>

namespace {

// Puts a recorded outcome in place as if the activation had run: its tokens copied back
// at the count it started from, the first byte it left, the budget it reached down to,
// the position and count it ended with.
bool replay(Parse& p, const MemoKey& key, int budget, const MemoOutcome& o,
            std::span<const uint8_t> tokens, std::size_t* after) {
  std::copy(tokens.begin(), tokens.end(), p.tvect.bytes + key.count);
  if (o.first_byte_written) {
    p.tvect.bytes[0] = o.first_byte;
    note_first_byte(p);
  }
  p.lowest_budget = std::min(p.lowest_budget, budget - o.depth);
  p.position = o.end_position;
  p.tvect.count = o.end_count;
  if (o.success) *after = o.after;
  return o.success;
}

// An activation whose key was met before in the line: replayed when its outcome is
// recorded and the budget suffices, otherwise run and recorded.
[[gnu::noinline]] bool run_or_replay(Parse& p, const MemoKey& key, std::size_t first,
                                     bool group_body, int budget, std::size_t* after) {
  std::span<const uint8_t> tokens;
  const MemoOutcome* recorded = p.memo->find(key, &tokens);
  if (recorded != nullptr && budget - recorded->depth > kBudgetFloor) {
    return replay(p, key, budget, *recorded, tokens, after);
  }
  // The lowest budget is gathered afresh, so that the depth this activation reached is
  // known apart from what came before.
  const int lowest_before = p.lowest_budget;
  const uint32_t writes_before = p.first_byte_writes;
  p.lowest_budget = budget;
  std::size_t reached_after = *after;
  const bool success = run_activation(p, first, group_body, budget, &reached_after);
  *after = reached_after;
  const int depth = budget - p.lowest_budget;
  p.lowest_budget = std::min(lowest_before, p.lowest_budget);
  if (!p.recording || p.accepted || p.aborted || reached_after > 0xFFFFFFFF || depth > 0xFFFF ||
      (success && p.tvect.count < key.count)) {
    return success;
  }
  const bool wrote_first = p.first_byte_writes != writes_before;
  const MemoOutcome outcome{.success = success,
                            .first_byte_written = wrote_first,
                            .first_byte = wrote_first ? p.tvect.bytes[0] : uint8_t{0},
                            .end_position = p.position,
                            .end_count = p.tvect.count,
                            .depth = static_cast<uint16_t>(depth),
                            .after = static_cast<uint32_t>(reached_after)};
  const std::size_t appended = success ? p.tvect.count - key.count : 0u;
  p.memo->store(key, outcome, std::span<const uint8_t>(p.tvect.bytes + key.count, appended));
  return success;
}

}  // namespace

// An activation met a second time in this line runs and has its outcome recorded, and
// from the third time on it is replayed. What an activation does depends on its key and
// its budget only: the accept and abort flags are clear whenever one starts (after
// either, no element runs), and no element reads TVECT bytes. The budget matters only
// where it runs out, so an outcome is replayed for any budget that keeps its deepest
// nested activation above the floor; with less, the activation aborts, and it runs to do
// so. The furthest position needs no record: it only grows, and a replayed activation's
// elements raised it when they ran.
bool activate_with_memo(Parse& p, std::size_t first, bool group_body, int budget,
                        std::size_t* after) {
  if (!p.accepted && !p.aborted && first <= 0xFFFFFFFF) {
    const MemoKey key{static_cast<uint32_t>(first), p.position, p.tvect.count, group_body};
    if (p.memo->seen_before(key)) return run_or_replay(p, key, first, group_body, budget, after);
  }
  p.lowest_budget = std::min(p.lowest_budget, budget);
  return run_activation(p, first, group_body, budget, after);
}

// A hook writes from the token count on, and an overflow leaves the count at 1 with 0xFD
// in the first byte. So from count 0 the first byte was written when the count moved,
// and from 2 or more when the count came back as 1. From 1 the count cannot tell; no
// token is shorter than 2 bytes, so a hook never starts there, but if one did the memo
// would record nothing more in this line.
void note_hook_writes(Parse& p, uint16_t before, uint16_t after) {
  if (before == 1) {
    p.recording = false;
  } else if (before == 0 ? after != 0 : after == 1) {
    note_first_byte(p);
  }
}
