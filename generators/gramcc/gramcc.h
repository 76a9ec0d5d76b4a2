// gramcc's library: compiles a grammar table's byte code into C++, one function per
// activation, that parses exactly as the engine's interpreter does (grammar/compiled.h
// holds what the generated code is built from). Used by the gramcc program at build
// time.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The generated C++ for `table` with the shipped action hooks: the activations, then
// `bool <entry>(Parse&, uint16_t start_node, bool* success)` (a CompiledParser,
// grammar/engine.h) and the constants `<entry>_table_size` and `<entry>_table_hash`.
// False, with *error set, for a table whose shape the compiler does not take (an
// element it cannot decode, a group or node that does not close as gramasm closes
// them); such a table simply runs on the interpreter.
//
// With `rules` (the table's source read by gramasm's assembler), each activation's
// function is named after its grammar rule, with the rule's text above it; without,
// after its offset (n<offset>, g<offset> for a group body).
struct RuleText {
  uint16_t first;    // the activation's first element
  bool group_body;   // a group body, else a node
  std::string node;  // the node's name in the source
  std::string text;  // the rule (a node's body, a group as written), on one line
};
// The rules of an assembled grammar, read from its source (the text it was assembled from).
struct Grammar;  // generators/gramasm/assembler.h
[[nodiscard]] std::vector<RuleText> rules_of(const Grammar& grammar, std::string_view source);

[[nodiscard]] bool compile_table(std::span<const uint8_t> table, std::string_view entry,
                                 std::string_view source_name, std::string* code,
                                 std::string* error, const std::vector<RuleText>& rules = {});
