// The statement catalogue: the facts of every statement head code and SET option, as
// generated from grammar/statements.tab (statement_catalogue.h in the build tree), and
// their lookup by code. Link the target statement_catalogue to include it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "grammar/statement_catalogue.h"
#include "grammar/statement_facts.h"

// The facts of a statement code, or null for a code the grammar never gives.
[[nodiscard]] constexpr const StatementFacts* statement_facts(uint16_t code) {
  if (code < kStatementTableSize) return &kStatementCatalogue[code];
  for (const StatementFacts& facts : kStatementCatalogue) {
    if (facts.code == code) return &facts;
  }
  return nullptr;
}

// The facts of a SET sub-code, or null for one that names no option (0 among them).
[[nodiscard]] constexpr const SetOptionFacts* set_option_facts(uint16_t sub_code) {
  if (sub_code == 0 || sub_code >= kSetTableSize) return nullptr;
  return &kSetOptionCatalogue[sub_code - 1u];
}

// The direct lookups above rely on the order stmtcat gives: codes 0 to
// kStatementTableSize - 1 first, each at its own index; sub-code s at index s - 1.
[[nodiscard]] constexpr bool catalogue_in_order() {
  for (size_t i = 0; i < kStatementTableSize; ++i) {
    if (kStatementCatalogue[i].code != i) return false;
  }
  for (size_t i = 0; i + 1 < kSetTableSize; ++i) {
    if (kSetOptionCatalogue[i].sub_code != i + 1) return false;
  }
  return true;
}
static_assert(catalogue_in_order(), "stmtcat sorts the catalogue by code");
