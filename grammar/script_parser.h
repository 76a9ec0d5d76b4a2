// The shipped table's compiled parser (gramcc's output for grammar_table.inc).
#pragma once

#include "grammar/parse.h"

[[nodiscard]] CompiledParser script_compiled_parser();
