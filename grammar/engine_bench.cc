// Time per PARSE_STATEMENT call on representative lines.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
