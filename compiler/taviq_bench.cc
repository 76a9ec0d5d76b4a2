// taviq_bench: whole taviq runs over generated scripts of growing length, each in
// a child process of its own, printing lines per second and the child's peak
// memory, so that a peak that grows with the script's length shows at once.
// `taviq_bench --script LINES FILE` only writes the script of at least LINES lines
// (whole blocks), for benchmarks that run the taviq program itself.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/bench_mixed.h"
#include "compiler/bench_script.h"
#include "compiler/state.h"
#include "compiler/taviq.h"
#include "library/host_posix.h"

namespace {

// The POSIX host with the console thrown away: the figures are the compiler's,
// not the terminal's.
class QuietHost : public PosixHost {
 public:
  void write_stdout(const uint8_t*, uint16_t count) override { console_bytes += count; }
  void write_tty(uint8_t) override {}
  uint64_t console_bytes = 0;
};

struct Figures {
  double seconds;
  uint16_t syntax_errors;
  uint16_t warnings;
  uint64_t console_bytes;
};

// In the child: run taviq once over the script and send the figures back.
[[noreturn]] void run_child(const std::string& dir, int pipe_out) {
  if (chdir(dir.c_str()) != 0) _exit(2);
  QuietHost quiet;
  const char* args[] = {"taviq", "/S", "BENCH.CMD", "OUT.SCR"};
  quiet.set_arguments(4, args);
  ScopedHost use(quiet);
  const auto start = std::chrono::steady_clock::now();
  (void)taviq_main();
  const auto stop = std::chrono::steady_clock::now();
  Figures figures{std::chrono::duration<double>(stop - start).count(), run_counters.syntax_errors,
                  run_counters.warnings, quiet.console_bytes};
  if (write(pipe_out, &figures, sizeof figures) != sizeof figures) _exit(3);
  _exit(0);
}

}  // namespace

using bench_script::lines_per_block;
using bench_script::write_script;

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--script") == 0) {
    const unsigned long target = std::strtoul(argv[2], nullptr, 10);
    const unsigned block_lines = lines_per_block();
    write_script(argv[3], static_cast<unsigned>((target + block_lines - 1) / block_lines));
    return 0;
  }
  // The varied script and its Lua file, of one kind alone when a kind is named.
  if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "--mixed") == 0) {
    bench_mixed::Kind only = bench_mixed::Kind::kCount;
    if (argc == 6) {
      for (int k = 0; k < static_cast<int>(bench_mixed::Kind::kCount); ++k) {
        if (std::strcmp(argv[5], bench_mixed::kind_name(static_cast<bench_mixed::Kind>(k))) == 0)
          only = static_cast<bench_mixed::Kind>(k);
      }
      if (only == bench_mixed::Kind::kCount) {
        std::fprintf(stderr, "taviq_bench: no kind %s\n", argv[5]);
        return 2;
      }
    }
    std::string script, lua;
    bench_mixed::write(std::strtoul(argv[2], nullptr, 10), only, &script, &lua);
    std::ofstream(argv[3], std::ios::binary) << script;
    std::ofstream(argv[4], std::ios::binary) << lua;
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--kinds") == 0) {
    for (int k = 0; k < static_cast<int>(bench_mixed::Kind::kCount); ++k)
      std::printf("%s\n", bench_mixed::kind_name(static_cast<bench_mixed::Kind>(k)));
    return 0;
  }
  if (argc != 1) {
    std::fprintf(stderr,
                 "usage: taviq_bench [--script LINES FILE | --mixed LINES FILE LUA [KIND] | "
                 "--kinds]\n");
    return 2;
  }
  char pattern[] = "/tmp/tvqbenchXXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string dir = pattern;
  const unsigned block_lines = lines_per_block();
  std::printf("taviq whole runs, /S, %u-line blocks of every statement family\n", block_lines);
  std::printf("%10s %10s %12s %10s %8s %8s\n", "lines", "seconds", "lines/s", "peak KiB", "errors",
              "warnings");
  for (unsigned target : {1000u, 10000u, 100000u, 200000u}) {
    const unsigned blocks = (target + block_lines - 1) / block_lines;
    const unsigned lines = blocks * block_lines;
    write_script(dir + "/BENCH.CMD", blocks);
    int fds[2];
    if (pipe(fds) != 0) return 1;
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
      close(fds[0]);
      run_child(dir, fds[1]);
    }
    close(fds[1]);
    Figures figures{};
    const bool got = read(fds[0], &figures, sizeof figures) == sizeof figures;
    close(fds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0 || !got) {
      std::fprintf(stderr, "run of %u lines failed\n", lines);
      return 1;
    }
    std::printf("%10u %10.3f %12.0f %10ld %8u %8u\n", lines, figures.seconds,
                lines / figures.seconds, usage.ru_maxrss, figures.syntax_errors, figures.warnings);
  }
  std::remove((dir + "/BENCH.CMD").c_str());
  std::remove((dir + "/OUT.SCR").c_str());
  rmdir(dir.c_str());
  std::printf("errors and warnings are the 16-bit counters of each run (they wrap)\n");
  return 0;
}
