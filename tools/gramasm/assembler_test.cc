// The grammar assembler: bytes of small grammars against hand-assembled tables, and
// its error messages.
#include "tools/gramasm/assembler.h"

#include <gtest/gtest.h>
