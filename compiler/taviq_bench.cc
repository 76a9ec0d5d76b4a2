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

// One block of a realistic script with every statement family: comments, labels,
// assignments, IF/ELSE, DO, WHILE, FOR, SWITCH, jumps, SET options, screen, file,
// string, transfer and modem statements. The labels carry the block number.
void append_block(std::string* out, unsigned block) {
  const std::string tag = std::to_string(block % 100000);
  const std::string loop = "L" + tag;
  const std::string done = "D" + tag;
  const char* const lines[] = {
      "; block of the generated benchmark script",
      "* a starred comment line",
      "",
      "N1 = N2 + 3 * (N4 - 1)",
      "S1 = \"ATDT\" & S2",
      "V5 = S3(1:4) * \"x\"",
      "SET ALARM ON",
      "SET BAUD 9600",
      "SET DUPLEX FULL",
      "SET CR_IN CR_LF",
      "EMULATE VT100",
      "CLEAR",
      "COLOR (BLUE, WHITE)",
      "ATSAY 1, 2, (YELLOW), \"Dialling \" & S1",
      "BOX 1, 1, 10, 40, (LTCYAN)",
      "DIAL S1",
      "WAIT \"CONNECT\", 30",
      "IF CONNECTED",
      "    MESSAGE \"online\"",
      "ELSE",
      "    HANGUP",
      "ENDIF",
      "IF N1 GT 10 GOTO @DONE",
      "DO",
      "    INC N7",
      "    TRANSMIT \"AT\" 13",
      "UNTIL N7 GE 5 OR FAILURE",
      "WHILE NOT EOF",
      "    FREAD S4, 80, N8",
      "ENDWHILE",
      "FOR N9 = 1, 10, 2",
      "    ITOA N9, S5",
      "    CONCAT S6 S5",
      "ENDFOR",
      "SWITCH N1",
      "CASE 1",
      "    SEND ZMODEM \"FILE.ZIP\"",
      "ENDCASE",
      "CASE 2",
      "    GETFILE KERMIT",
      "ENDCASE",
      "DEFAULT",
      "    ALARM 2",
      "ENDCASE",
      "ENDSWITCH",
      "FOPENI \"LOG.TXT\" TEXT",
      "FCLOSEI",
      "LENGTH S1, N3",
      "STRCAT S1 \"end\"",
      "GOSUB @LOOP",
      "GOTO @DONE",
      "@LOOP:",
      "    UPPER S1",
      "    RETURN",
      "@DONE:",
      "PAUSE 1 ; trailing comment",
  };
  for (const char* line : lines) {
    std::string text = line;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"@LOOP", loop},
                                   std::pair<std::string, std::string>{"@DONE", done}}) {
      for (size_t at = text.find(from); at != std::string::npos; at = text.find(from)) {
        text.replace(at, from.size(), to);
      }
    }
    *out += text;
    *out += "\r\n";
  }
}

unsigned lines_per_block() {
  std::string block;
  append_block(&block, 0);
  unsigned count = 0;
  for (char ch : block) count += ch == '\n';
  return count;
}

struct Figures {
  double seconds;
  uint16_t syntax_errors;
  uint16_t warnings;
  uint64_t console_bytes;
};

// Writes the script block by block, so that no copy of it is held in memory.
void write_script(const std::string& path, unsigned blocks) {
  std::ofstream file(path, std::ios::binary);
  std::string block;
  for (unsigned i = 0; i < blocks; ++i) {
    block.clear();
    append_block(&block, i);
    file << block;
  }
}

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

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--script") == 0) {
    const unsigned long target = std::strtoul(argv[2], nullptr, 10);
    const unsigned block_lines = lines_per_block();
    write_script(argv[3], static_cast<unsigned>((target + block_lines - 1) / block_lines));
    return 0;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: taviq_bench [--script LINES FILE]\n");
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
