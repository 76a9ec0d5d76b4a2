// A finding as one record of a spill store, and back: the findings a check holds
// back until the end of its file wait as records.
#pragma once

#include "checker/checker.h"
#include "checker/spill.h"

namespace checker {

// Writes the finding as one length-prefixed record.
bool spill_finding(Spill& spill, const Finding& finding);

// The next record into *finding; false at the end or when a record is broken (then
// spill.error() or *broken tells which).
bool next_finding(Spill& spill, Finding* finding, bool* broken);

}  // namespace checker
