// What a run finds, as data: the findings of the semantic checks and the statement
// loop's two of its own (a failed parse, a TVECT with no statement head), and the events
// of what the checks saw happen (a domain opened or closed, a label defined or named,
// control leaving). Each goes to a FindingSink that the front end supplies; taviq's sink
// (compiler/messages.h) prints each finding in the classic text of finding_text.h and
// counts it, and passes over the events. The other front ends learn a script's
// structure from the events alone.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "grammar/statement_facts.h"  // DomainType
#include "grammar/table_format.h"     // kLabelNameChars

using LabelName = std::array<uint8_t, kLabelNameChars>;  // blank-padded

// An open domain: its type and the line of the statement that opened it.
struct DomainEntry {
  DomainType type;
  uint16_t start_line;
};

// One parsed line as the checks read it: the bytes its parse left in the TVECT (at
// most the buffer) and its line number.
struct ParsedLine {
  std::span<const uint8_t> tvect;
  uint16_t number;
};

enum class FindingKind : uint8_t {
  // The statement loop's: a syntax error, and a semantic warning.
  kSyntaxError,        // column: the furthest position reached; reason: the failure byte
  kUnrecognizedTvect,  // the parse succeeded but left no statement head
  // Semantic warnings of a line (taviq counts each one).
  kUnrecognizedLabel,     // a label's characters are not one-value KEYWORD tokens
  kDuplicateLabel,        // label; first_line: the first definition
  kLabelInDomain,         // label; domain: the innermost open domain
  kUnreachableStatement,  // the first statement after GOTO, RETU ... with no label before it
  kDomainOverflow,        // depth: the domains open before this one (20 or more)
  kDomainUnderflow,       // a closer, CASE or DEFA with no domain open
  kOverlappedDomain,      // domain: the innermost, which the closer does not match
  kUnrecognizedVariable,  // a variable reference that is not (kind 0-2, NUMBER below 65536)
  // A syntax error of a line.
  kInvalidVariableNumber,  // variable_kind, variable_number, variable_limit (one past the last)
  // End of the source: undefined labels count as warnings, open domains do not. Each
  // kIncompleteDomain is also the event of a domain left open, innermost first.
  kUndefinedLabel,    // label
  kIncompleteDomain,  // domain
  // Events that carry no message, for front ends that report more than taviq. Each
  // comes while the checks read the line it concerns (line); column 0, the statement.
  kLabelDefined,     // label; in_domain and domain: the innermost open domain
  kLabelReferenced,  // label; statement_code: the jump
  kDomainOpened,     // domain: the domain now innermost; statement_code: its opener
  kDomainClosed,     // domain: the one closed (start_line: its opening line); statement_code
  kFlowEnded,        // an unconditional transfer outside every domain: what follows is
                     // unreachable until a label
};

// Whether the kind is an event: it carries no message and is never counted.
constexpr bool is_event(FindingKind kind) {
  return kind == FindingKind::kLabelDefined || kind == FindingKind::kLabelReferenced ||
         kind == FindingKind::kDomainOpened || kind == FindingKind::kDomainClosed ||
         kind == FindingKind::kFlowEnded;
}

struct Finding {
  FindingKind kind;
  uint16_t line = 0;            // the line it concerns; 0 for the end-of-source listings
  uint16_t statement_code = 0;  // the code of the statement's head, where it has one
  uint16_t column = 0;          // where taviq puts the caret: 0 but for a syntax error
  uint8_t reason = 0;           // kSyntaxError: the first TVECT byte, 0 or -1 to -4
  LabelName label{};
  uint16_t first_line = 0;
  bool in_domain = false;  // whether domain is set
  DomainEntry domain{};
  uint16_t depth = 0;
  uint8_t variable_kind = 0;  // 0 N, 1 S, 2 V
  uint16_t variable_number = 0;
  uint16_t variable_limit = 0;
};

// Receives the findings in the order the checks make them. The events
// kLabelDefined and kLabelReferenced come for every name collected, also when the
// label table is full; a definition's event comes before its own findings. Every
// change of the domain stack comes as kDomainOpened or kDomainClosed (an ELSE: the IF
// closed, then the ELSE opened), and its emptying at the end as kIncompleteDomain; an
// opener past the stack's capacity records nothing and gives no event.
class FindingSink {
 public:
  virtual ~FindingSink() = default;
  virtual void found(const Finding& finding) = 0;
};

// How taviq counts a finding: as a semantic warning, as a syntax error, or not at all
// (the open domains listed at the end, and the events).
enum class FindingCount : uint8_t { kWarning, kSyntaxError, kNone };

constexpr FindingCount counted_as(FindingKind kind) {
  switch (kind) {
    case FindingKind::kSyntaxError:
    case FindingKind::kInvalidVariableNumber:
      return FindingCount::kSyntaxError;
    case FindingKind::kIncompleteDomain:
      return FindingCount::kNone;
    default:
      return is_event(kind) ? FindingCount::kNone : FindingCount::kWarning;
  }
}
