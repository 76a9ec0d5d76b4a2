// Test helper for the terminal test: reads one edited line with KB_READ on its own
// terminal and writes to the file named by its argument the line and whether the
// terminal's settings afterwards are those it had before. Its process id goes to
// the same name with ".pid" added, for the test that ends it by a signal.
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "library/crtkbd.h"

namespace {

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kbread_probe REPORT\n");
    return 2;
  }
  termios before{};
  if (::tcgetattr(0, &before) != 0) {
    std::fprintf(stderr, "standard input is not a terminal\n");
    return 2;
  }
  const std::string pid_file = std::string(argv[1]) + ".pid";
  if (std::FILE* pid = std::fopen(pid_file.c_str(), "w")) {
    std::fprintf(pid, "%d\n", static_cast<int>(::getpid()));
    std::fclose(pid);
  }
  STRDISP("ready> $");
  unsigned char line[81];
  const int16_t length = KB_READ(line, 81);
  termios after{};
  ::tcgetattr(0, &after);
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) {
    return 2;
  }
  std::fprintf(report, "length=%d line=[", length);
  for (int i = 0; i < length; ++i) {
    if (line[i] >= 0x20 && line[i] < 0x7F) {
      std::fputc(line[i], report);
    } else {
      std::fprintf(report, "\\x%02X", line[i]);
    }
  }
  std::fprintf(report, "] terminal=%s\n", same_settings(before, after) ? "restored" : "changed");
  std::fclose(report);
  return 0;
}
