// The statement catalogue: the facts of every statement head code and SET option, as
// generated from grammar/statements.tab (statement_catalogue.h in the build tree), and
// their lookup by code. Link the target statement_catalogue to include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "grammar/statement_catalogue.h"
#include "grammar/statement_facts.h"
#include "grammar/table_format.h"

static_assert(kComment == kCommentCode, "the catalogue's comment line has the comment code");

// The facts of a statement code, or null for a code the grammar never gives.
[[nodiscard]] constexpr const StatementFacts* statement_facts(uint16_t code) {
  if (code < kStatementTableSize) return &kStatementCatalogue[code];
  for (const StatementFacts& facts : kStatementCatalogue) {
    if (facts.code == code) return &facts;
  }
  return nullptr;
}

// The full spelling of a statement code's keyword, or null for a code without one.
[[nodiscard]] constexpr const char* statement_spelling(uint16_t code) {
  const StatementFacts* facts = statement_facts(code);
  return facts == nullptr || facts->spelling[0] == '\0' ? nullptr : facts->spelling;
}

// The facts of a domain type: its opener, its closer and their words.
[[nodiscard]] constexpr const DomainFacts& domain_facts(DomainType type) {
  return kDomainCatalogue[static_cast<uint8_t>(type) % std::size(kDomainCatalogue)];
}

// The statements with a keyword that have a token, one a code from 1 on (IF and ELSE,
// which also head the one-line IF and ELSE, count once): as many as the grammar's
// keyword alternatives of statements.
[[nodiscard]] constexpr size_t keyword_statement_count() {
  size_t count = 0;
  for (size_t i = 0; i < kStatementTableSize; ++i) {
    if (kStatementCatalogue[i].keyword[0] != '\0') ++count;
  }
  return count;
}
inline constexpr size_t kKeywordStatements = keyword_statement_count();
// The SET options, one a sub-code from 1 on.
inline constexpr size_t kSetOptions = kSetTableSize - 1;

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

[[nodiscard]] constexpr bool domains_in_order() {
  for (size_t i = 0; i < std::size(kDomainCatalogue); ++i) {
    if (static_cast<size_t>(kDomainCatalogue[i].type) != i) return false;
  }
  return std::size(kDomainCatalogue) == kDomainNames.size();
}
static_assert(domains_in_order(), "stmtcat writes one domain line for each DomainType, in order");
