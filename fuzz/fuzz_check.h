// What the fuzz targets share: the invariant check, which stops at once so that
// libFuzzer keeps the input as a crash, and a scratch folder for targets that need
// real files. Test code only.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// Stops the run with the broken invariant's text when it does not hold.
inline void require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::fflush(stderr);
  __builtin_trap();
}

// A folder /tmp/TVQFUZZ.<pid> with an upper-case name, so that the DOS names of the
// files in it (the command tail is upper-cased) match exactly; made once per process
// and removed at its end.
inline const std::string& scratch_folder() {
  static const std::string folder = [] {
    const std::string path = "/tmp/TVQFUZZ." + std::to_string(getpid());
    std::error_code error;
    std::filesystem::remove_all(path, error);
    require(std::filesystem::create_directories(path, error), "the scratch folder can be made");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all("/tmp/TVQFUZZ." + std::to_string(getpid()), ignored);
    });
    return path;
  }();
  return folder;
}
