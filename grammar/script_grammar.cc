// The shipped grammar table: the bytes gramasm generates from script.gram, with the
// two shipped action hooks.
#include "grammar/script_grammar.h"

#include <cstdint>

#include "grammar/table_format.h"

namespace {

constexpr uint8_t kScriptTable[] = {
#include "grammar_table.inc"
};

constexpr GrammarDescriptor kScriptGrammar{kScriptTable, sizeof kScriptTable, kNameActionHook,
                                           kGrammarActionHook};

}  // namespace

const GrammarDescriptor& script_grammar() { return kScriptGrammar; }
