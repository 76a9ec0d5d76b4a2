// The small grammars of compiled_cases.gram as one table with its compiled parser, for
// the compiled parser's tests.
#include <cstdint>

#include "grammar/compiled.h"

namespace {

#include "compiled_cases_parser.inc"

constexpr uint8_t kTable[] = {
#include "compiled_cases_table.inc"
};
static_assert(sizeof kTable == compiled_cases_parser_table_size &&
                  compiled::table_hash(kTable, sizeof kTable) == compiled_cases_parser_table_hash,
              "compiled_cases_parser.inc was compiled from another table");

constexpr GrammarDescriptor kGrammar{kTable, sizeof kTable, kNameActionHook, kGrammarActionHook};

}  // namespace

const GrammarDescriptor& compiled_cases_grammar() { return kGrammar; }

CompiledParser compiled_cases_compiled_parser() { return compiled_cases_parser; }
