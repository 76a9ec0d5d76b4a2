// One whole taviq run in the page: the script written to a file of the in-memory file
// system, taviq_main run with the given switches on a host whose console is kept, and
// the output file read back. The same run as the program's, on the same sources.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace web {

struct PageRun {
  std::string console;          // standard output and the screen, as written
  std::vector<uint8_t> output;  // the output file's bytes
  bool output_kept = false;     // the run left an output file
  int exit_code = 0;
};

// Runs taviq with `switches` (blank-separated, such as "/S" or "/X /K"; at most a few)
// over the source; gives the exit code and keeps the rest for last_run().
int run_taviq(const char* switches, std::span<const uint8_t> source);

PageRun& last_run();

}  // namespace web
