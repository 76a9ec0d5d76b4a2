// The kinds of fact the statement catalogue holds for each statement head code and
// each SET option. The facts themselves are generated from grammar/statements.tab into
// the build tree; read them through grammar/statements.h.
#pragma once

#include <array>
#include <cstdint>

// The control-structure domains that the block statements open and close.
enum class DomainType : uint8_t { IF = 0, ELSE, DO, WHILE, FOR, SWITCH, CASE };

// Each domain type's name, in the order of the enum: the word of the catalogue's roles
// and of the checks' messages.
inline constexpr std::array<const char*, 7> kDomainNames = {"IF",  "ELSE",   "DO",  "WHILE",
                                                            "FOR", "SWITCH", "CASE"};

[[nodiscard]] constexpr uint8_t domain_bit(DomainType type) {
  return static_cast<uint8_t>(1u << static_cast<uint8_t>(type));
}

// What a statement does to the domain stack: with `closes` or `inside` set, a domain
// must be open and the innermost one of those types (else the checks report an
// overlap); `closes` then closes it, `inside` leaves it open. Then `opens` opens one.
struct DomainRole {
  uint8_t closes = 0;  // domain_bit()s
  uint8_t inside = 0;  // domain_bit()s
  bool opens = false;
  DomainType opened = DomainType::IF;
};

struct StatementFacts {
  uint16_t code;
  const char* name;      // the StatementCode constant, "kAcce"
  const char* keyword;   // as the grammar matches it, "ACCE"; "" for none
  const char* spelling;  // in full, upper case, as written in scripts, "ACCEPT"; "" for none
  bool skips_rest;       // any longer spelling of the keyword is accepted
  uint8_t words;         // leading words cut to four characters (full and token strip)
  uint8_t replaced;      // leading characters the statement token replaces (token strip)
  DomainRole domain;
  bool jumps;               // names a label
  bool ends_flow;           // an unconditional transfer of control
  const char* operands;     // for users: "Nn, number"
  const char* description;  // for users: one line
};

struct SetOptionFacts {
  uint16_t sub_code;
  const char* name;  // the SetOption constant, "kSetAlar"
  const char* keyword;
  const char* spelling;  // in full, upper case, "ALARM"
  bool skips_rest;
  uint8_t words;     // with SET
  uint8_t replaced;  // with SET and the blanks
  const char* operands;
  const char* description;
};

// What the catalogue's roles say of a domain type: the statement that opens it and the
// one that closes it.
struct DomainFacts {
  DomainType type;
  const char* name;    // kDomainNames: "ELSE"
  const char* listed;  // in the end-of-run list of open domains: "IF/ELSE"
  uint16_t opener;     // statement codes
  uint16_t closer;
  const char* closer_spelling;  // "ENDIF"
};
