// Translation throughput in words per second over English text from the machine's
// licence texts: once with the driver's speak call counted but not sent, once end to
// end through the driver socket to a test driver that only takes the strings.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "library/host_fake.h"
#include "library/host_posix.h"
#include "zedera/talk.h"
#include "zedera/test_voice_server.h"

namespace {

// Every file of /usr/share/common-licenses, one after another.
const std::string& english_text() {
  static const std::string text = [] {
    std::string all;
    const char* folder = "/usr/share/common-licenses";
    if (DIR* dir = opendir(folder)) {
      while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream in(std::string(folder) + "/" + entry->d_name, std::ios::binary);
        std::ostringstream contents;
        contents << in.rdbuf();
        all += contents.str();
      }
      closedir(dir);
    }
    return all;
  }();
  return text;
}

// Words as TALK gathers them: runs of letters, digits, apostrophes and '{'.
int64_t word_count(const std::string& text) {
  int64_t words = 0;
  bool in_word = false;
  for (char c : text) {
    const auto ch = static_cast<uint8_t>(c & 0x7F);
    const bool word_char = ch == '\'' || ch == '{' || (ch >= '0' && ch <= '9') ||
                           (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    if (word_char && !in_word) ++words;
    in_word = word_char;
  }
  return words;
}

// Each line's characters through TALK, then a carriage return, as a host would.
void talk_text(const std::string& text) {
  for (char c : text) TALK(c == '\n' ? 0x0D : static_cast<uint8_t>(c));
  TALK(0x0D);
}

class CountingHost : public FakeHost {
 public:
  uint64_t speaks = 0;
  bool voice_vector_set() override { return true; }
  bool voice_call(IntRegs* regs) override {
    if (regs->ax >> 8 == static_cast<uint8_t>(VoiceFunction::IDENTIFY)) {
      regs->ax = kVoiceIdentification;
    } else {
      ++speaks;
    }
    return true;
  }
};

void BM_TranslateCounted(benchmark::State& state) {
  const std::string& text = english_text();
  CountingHost counting;
  ScopedHost use(counting);
  if (!OPEN_TALK()) {
    state.SkipWithError("no driver");
    return;
  }
  for (auto _ : state) talk_text(text);
  CLOSE_TALK();
  state.SetItemsProcessed(state.iterations() * word_count(text));
  state.counters["speak_calls"] =
      static_cast<double>(counting.speaks) / static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_TranslateCounted)->Unit(benchmark::kMillisecond);

void BM_TranslateThroughSocket(benchmark::State& state) {
  const std::string& text = english_text();
  TestVoiceServer::Options options;
  options.socket_path = "/tmp/zedera-bench-" + std::to_string(getpid()) + ".sock";
  options.record = false;
  TestVoiceServer driver(options);
  if (!driver.start()) {
    state.SkipWithError(driver.error().c_str());
    return;
  }
  posix_host().set_voice_socket_path(options.socket_path.c_str());
  if (!OPEN_TALK()) {
    state.SkipWithError("no driver");
    return;
  }
  const uint64_t before = driver.call_count();
  for (auto _ : state) talk_text(text);
  CLOSE_TALK();
  state.SetItemsProcessed(state.iterations() * word_count(text));
  state.counters["speak_calls"] =
      static_cast<double>(driver.call_count() - before) / static_cast<double>(state.iterations());
  posix_host().set_voice_socket_path("");
}
BENCHMARK(BM_TranslateThroughSocket)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
