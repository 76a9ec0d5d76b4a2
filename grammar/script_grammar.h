// The shipped grammar table of the script language, with its two action hooks.
#pragma once

struct GrammarDescriptor;

const GrammarDescriptor& script_grammar();
