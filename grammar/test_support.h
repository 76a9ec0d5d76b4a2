// Test helpers for grammar tables: assemble a tiny grammar, run PARSE_STATEMENT on a
// line and show the result as short text ("K[7] 12 T\"ab\"", "fail@3 #00").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "generators/gramasm/assembler.h"
#include "grammar/engine.h"
#include "grammar/table_format.h"

// Parses on `engine` while it lives; then on the default engine again.
struct EngineScope {
  explicit EngineScope(ParseEngine engine) { set_parse_engine(engine); }
  ~EngineScope() { set_parse_engine(ParseEngine::kCompiled); }
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;
};

// Sets the compiled parser's call limit while it lives; then the default again.
struct CallLimitScope {
  explicit CallLimitScope(uint32_t limit) { set_compiled_call_limit(limit); }
  ~CallLimitScope() { set_compiled_call_limit(kCompiledCallLimit); }
  CallLimitScope(const CallLimitScope&) = delete;
  CallLimitScope& operator=(const CallLimitScope&) = delete;
};

// Assembles a grammar and records a test failure (with the assembler's message) when
// it does not assemble.
Grammar must_assemble(std::string_view source);

// The tokens of a TVECT: KEYWORD K[v,...], NUMBER as its value, TEXT T"...", NAME N"...";
// values from 0x8000 up in hexadecimal. A byte that starts no token, or a token cut
// short, shows as ?XX followed by the remaining bytes in hexadecimal.
std::string dump_tvect(std::span<const uint8_t> tvect);

// Parses `line` from `start_node` with a TVECT of `capacity` bytes. Success gives the
// tokens ("(empty)" for none), failure "fail@<furthest> #<first byte>". A write past
// the capacity shows as "WRITE PAST CAPACITY".
std::string dump_parse(const GrammarDescriptor& grammar, std::string_view line,
                       uint16_t capacity = 256, uint16_t start_node = 0);
std::string dump_parse(const Grammar& grammar, std::string_view line, uint16_t capacity = 256);
