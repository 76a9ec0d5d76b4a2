// What the domain check does for each statement code, drawn from the statement
// catalogue at compile time. CHECK_LINE skips the statements without one at the cost
// of a load and hands the others to act_on_domains().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "checks/findings.h"
#include "grammar/statements.h"

namespace checks_detail {

// A statement's catalogue facts as CHECK_DOMAINS acts on them, four bytes a code, so
// that the many statements without a role cost one load. `need` is closes | inside.
struct DomainAction {
  uint8_t need = 0;
  uint8_t closes = 0;
  DomainType opened = DomainType::IF;
  uint8_t flags = 0;  // kOpens, kJumps, kEndsFlow
};
inline constexpr uint8_t kOpens = 1;
inline constexpr uint8_t kJumps = 2;
inline constexpr uint8_t kEndsFlow = 4;

constexpr DomainAction action_of(const StatementFacts& facts) {
  DomainAction action;
  action.need = static_cast<uint8_t>(facts.domain.closes | facts.domain.inside);
  action.closes = facts.domain.closes;
  action.opened = facts.domain.opened;
  action.flags =
      static_cast<uint8_t>((facts.domain.opens ? kOpens : 0) | (facts.jumps ? kJumps : 0) |
                           (facts.ends_flow ? kEndsFlow : 0));
  return action;
}

inline constexpr std::array<DomainAction, kStatementTableSize> kDirectActions = [] {
  std::array<DomainAction, kStatementTableSize> actions{};
  for (size_t code = 0; code < kStatementTableSize; ++code) {
    actions[code] = action_of(kStatementCatalogue[code]);
  }
  return actions;
}();

// The codes past the direct part (the assignments, the comment) are few, each with
// its action beside it; a code the catalogue lacks does nothing.
struct CodedAction {
  uint16_t code = 0;
  DomainAction action;
};
inline constexpr size_t kTailCodes = std::size(kStatementCatalogue) - kStatementTableSize;

inline constexpr std::array<CodedAction, kTailCodes> kTailActions = [] {
  std::array<CodedAction, kTailCodes> actions{};
  for (size_t i = 0; i < kTailCodes; ++i) {
    const StatementFacts& facts = kStatementCatalogue[kStatementTableSize + i];
    actions[i] = CodedAction{facts.code, action_of(facts)};
  }
  return actions;
}();

inline constexpr DomainAction kNoAction{};

inline const DomainAction& domain_action(uint16_t code) {
  if (code < kStatementTableSize) return kDirectActions[code];
  for (const CodedAction& tail : kTailActions) {
    if (tail.code == code) return tail.action;
  }
  return kNoAction;
}

// What a statement with an action (need or flags set) does to the domain stack, the
// labels and the reachability: CHECK_DOMAINS after its lookup, and CHECK_LINE.
void act_on_domains(const DomainAction& action, const ParsedLine& line, FindingSink& sink);

}  // namespace checks_detail
