// The action hooks, through tiny grammars that call them.
#include "grammar/actions.h"

#include <gtest/gtest.h>

#include "grammar/test_support.h"
