// The page's taviq run: the POSIX host over the in-memory file system (its /tmp), with the console
// caught instead of written and no keyboard (a prompt meets Enter and gives up).
#include "web/page_run.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "compiler/taviq.h"
#include "library/host_posix.h"

namespace web {
namespace {

// Takes a script's bytes through a whole taviq run: they are written to a fixed input path,
// taviq_main runs on a host that appends its console bytes to a string, and the fixed output path
// is read back. Everything lands in the one static PageRun, which the next run overwrites, so a
// caller copies what it needs before then.
constexpr const char* kSourcePath = "/tmp/IN.CMD";
constexpr const char* kOutputPath = "/tmp/OUT.SCR";
constexpr size_t kMaxSwitches = 6;

class PageHost : public PosixHost {
 public:
  explicit PageHost(std::string* console) : console_(console) {}
  void write_stdout(const uint8_t* bytes, uint16_t count) override {
    console_->append(reinterpret_cast<const char*>(bytes), count);
  }
  bool key_waiting() override { return true; }
  Key read_key() override { return Key{0x0D, 0x1C}; }

 protected:
  void put_screen(const uint8_t* bytes, uint16_t count) override {
    console_->append(reinterpret_cast<const char*>(bytes), count);
  }

 private:
  std::string* console_;
};

bool write_file(const char* path, std::span<const uint8_t> bytes) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; its own result counts
  // too, because buffered bytes may fail only when flushed.
  return std::fclose(file) == 0 && written;
}

}  // namespace

PageRun& last_run() {
  static PageRun run;
  return run;
}

int run_taviq(const char* switches, std::span<const uint8_t> source) {
  PageRun& run = last_run();
  run.console.clear();
  run.output.clear();
  run.output_kept = false;
  // An output file left by an earlier run would otherwise be read back as this run's, since
  // output_kept rests only on whether the file opens.
  std::remove(kOutputPath);
  if (!write_file(kSourcePath, source)) {
    run.console = "the script could not be written to the page's file system\n";
    return run.exit_code = 2;
  }
  std::vector<std::string> words;
  std::istringstream split(switches);
  // A seventh word is read but not kept, and whatever follows it is ignored.
  for (std::string word; split >> word && words.size() < kMaxSwitches;) words.push_back(word);
  std::vector<const char*> argv{"taviq"};
  // These pointers refer to the strings in words, so words must be complete before this loop and
  // stay unchanged until taviq_main returns.
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(kSourcePath);
  argv.push_back(kOutputPath);
  PageHost host(&run.console);
  host.set_arguments(static_cast<int>(argv.size()), argv.data());
  {
    ScopedHost use(host);
    run.exit_code = taviq_main();
  }
  std::ifstream out(kOutputPath, std::ios::binary);
  if (out) {
    run.output_kept = true;
    run.output.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
  }
  return run.exit_code;
}

}  // namespace web
