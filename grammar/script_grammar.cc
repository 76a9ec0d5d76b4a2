// The shipped grammar table: the bytes gramasm generates from script.gram, with the
// two shipped action hooks.
#include "grammar/script_grammar.h"

#include <cstdint>

#include "grammar/engine.h"
#include "grammar/script_parser.h"
#include "grammar/table_format.h"

namespace {

constexpr uint8_t kScriptTable[] = {
#include "grammar_table.inc"
};

constexpr GrammarDescriptor kScriptGrammar{kScriptTable, sizeof kScriptTable, kNameActionHook,
                                           kGrammarActionHook};

}  // namespace

// The table is constant data, so the engine may keep its decoded form for the run, and
// run the parser compiled from it.
const GrammarDescriptor& script_grammar() {
  static const bool kept = (keep_table_program(kScriptGrammar),
                            keep_compiled_parser(kScriptGrammar, script_compiled_parser()), true);
  (void)kept;
  return kScriptGrammar;
}
