// The memo engine's side of an activation: the outcome of an activation that recurs
// within a line is recorded on its second sight and replayed from its third, so that
// the engine (engine.cc) runs each only a bounded number of times. The table of
// outcomes itself is ActivationMemo (memo.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "grammar/parse.h"

// Runs the activation entered at `first`, or replays it from the memo; the result and
// what it leaves (position, tokens, first TVECT byte, *after) are those of running it.
// For a parse whose p.memo is set, and an activation that nests (a CALL or GROUP comes
// before its END or ENDGROUP): one that does not costs at most its own elements, less
// than recording it, so the engine simply runs it.
[[nodiscard]] bool activate_with_memo(Parse& p, std::size_t first, bool group_body, int budget,
                                      std::size_t* after);

// After an action hook ran from token count `before` and left `after` (in its call,
// before the engine adopts it): notes a write to the first TVECT byte, which the hook
// makes without the engine's writers.
void note_hook_writes(Parse& p, uint16_t before, uint16_t after);
