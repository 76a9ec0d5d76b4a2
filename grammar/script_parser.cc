// The shipped table's compiled parser: the code gramcc generates from the table, which
// is proved at compile time to be the one script_grammar() hands the engine.
#include "grammar/script_parser.h"

#include <cstdint>

#include "grammar/compiled.h"

namespace {

#include "script_parser.inc"

constexpr uint8_t kTable[] = {
#include "grammar_table.inc"
};
static_assert(sizeof kTable == script_parser_table_size &&
                  compiled::table_hash(kTable, sizeof kTable) == script_parser_table_hash,
              "script_parser.inc was compiled from another table");

}  // namespace

CompiledParser script_compiled_parser() { return script_parser; }
