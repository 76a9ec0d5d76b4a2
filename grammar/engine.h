// The parse engine: matches one statement line against a grammar table and fills
// the token vector (TVECT). Knows nothing of the script language.
#pragma once

#include <cstdint>

struct GrammarDescriptor;  // grammar/table_format.h

// Parses the NUL-terminated text (at most 256 characters) from the node at
// start_node. Success: true, *result is the TVECT length. Failure: false,
// *result is the furthest position and tvect[0] holds the reason byte
// (0x00 syntax, 0xFF budget, 0xFE GFAIL, 0xFD TVECT overflow, 0xFC bad table).
[[nodiscard]] bool PARSE_STATEMENT(const uint8_t* asciiz_text, uint8_t* tvect, uint16_t capacity,
                                   const GrammarDescriptor& grammar, uint16_t start_node,
                                   uint16_t* result);
