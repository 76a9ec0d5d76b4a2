// checker_bench: taviq /S and taviq-check on the same generated script of 200,000
// lines, in one run, best of nine each in processor time; prints lines per second
// of both and their ratio. taviq reads the file and writes the stripped script;
// taviq-check reads the file, checks it and formats its findings in the gcc form,
// as the program does. Then the streamed check (read in blocks, findings through the
// spill stores) on that script and on one of ten times its size, lines per second of
// each: a script of any size goes at the same rate.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "checker/report.h"
#include "checker/source_reader.h"
#include "compiler/bench_script.h"
#include "compiler/taviq.h"
#include "library/host_posix.h"

namespace {

constexpr unsigned kTargetLines = 200000;
constexpr int kRounds = 9;

// The POSIX host with the console thrown away.
class QuietHost : public PosixHost {
 public:
  void write_stdout(const uint8_t*, uint16_t) override {}
  void write_tty(uint8_t) override {}
};

// Processor time of the process, so that the other work on a shared machine counts
// less than it would in wall-clock time.
double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

double time_taviq() {
  QuietHost quiet;
  const char* args[] = {"taviq", "/S", "BENCH.CMD", "OUT.SCR"};
  quiet.set_arguments(4, args);
  ScopedHost use(quiet);
  const double start = cpu_seconds();
  (void)taviq_main();
  return cpu_seconds() - start;
}

double time_checker(size_t* findings) {
  const double start = cpu_seconds();
  std::ifstream in("BENCH.CMD", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  checker::FileReport file;
  file.name = "BENCH.CMD";
  const std::string text = bytes.str();
  file.source.assign(text.begin(), text.end());
  file.result = checker::check_script(file.source);
  checker::StringOut out;
  checker::write_gcc(out, file, checker::GccStyle{});
  *findings = file.result.findings.size();
  return cpu_seconds() - start;
}

// Discards the text, as /dev/null would.
class NoText : public checker::TextOut {
 public:
  void write(std::string_view) override {}
};

// The streamed check of a file through the gcc writer.
double time_streamed(const char* path) {
  const double start = cpu_seconds();
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return 0;
  checker::FileInput input(file);
  NoText nowhere;
  const std::unique_ptr<checker::ReportWriter> writer =
      checker::gcc_writer(nowhere, checker::GccStyle{});
  writer->begin_file(path, "", nullptr);
  (void)checker::check_input(input, checker::CheckOptions{}, *writer);
  writer->end_file();
  writer->end_run();
  std::fclose(file);
  return cpu_seconds() - start;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/tvqcheckbenchXXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) return 1;
  const unsigned block_lines = bench_script::lines_per_block();
  const unsigned blocks = (kTargetLines + block_lines - 1) / block_lines;
  const unsigned lines = blocks * block_lines;
  bench_script::write_script("BENCH.CMD", blocks);
  double taviq_best = 1e9;
  double checker_best = 1e9;
  size_t findings = 0;
  for (int round = 0; round < kRounds; ++round) {
    taviq_best = std::min(taviq_best, time_taviq());
    checker_best = std::min(checker_best, time_checker(&findings));
  }
  std::printf("one script of %u lines (%u-line blocks of every statement family), best of %d\n",
              lines, block_lines, kRounds);
  std::printf("%-14s %10s %12s\n", "", "cpu s", "lines/s");
  std::printf("%-14s %10.3f %12.0f\n", "taviq /S", taviq_best, lines / taviq_best);
  std::printf("%-14s %10.3f %12.0f   (%zu findings)\n", "taviq-check", checker_best,
              lines / checker_best, findings);
  std::printf("taviq-check / taviq /S: %.2f times the lines per second\n",
              taviq_best / checker_best);
  {
    std::ifstream in("BENCH.CMD", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::ofstream big("BIG.CMD", std::ios::binary);
    for (int copy = 0; copy < 10; ++copy) big << bytes.str();
  }
  double small_best = 1e9;
  double big_best = 1e9;
  for (int round = 0; round < 3; ++round) {
    small_best = std::min(small_best, time_streamed("BENCH.CMD"));
    big_best = std::min(big_best, time_streamed("BIG.CMD"));
  }
  std::printf("streamed       %10.3f %12.0f   (%u lines)\n", small_best, lines / small_best, lines);
  std::printf("streamed x10   %10.3f %12.0f   (%u lines)\n", big_best, 10.0 * lines / big_best,
              10 * lines);
  std::remove("BIG.CMD");
  std::remove("BENCH.CMD");
  std::remove("OUT.SCR");
  if (chdir("/") != 0) return 1;
  rmdir(pattern);
  return 0;
}
