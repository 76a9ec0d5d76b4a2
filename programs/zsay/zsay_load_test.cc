// Many hosts on one resident driver at once: 500 zsay runs, each with lines of its
// own, must all be served, every line spoken and in its host's order, none told that
// the driver went away or is not resident. Bounded: the hosts that have not ended
// after kDeadlineSeconds are killed and the test fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "programs/voice/voice_testing.h"

namespace {

constexpr int kHosts = 500;
constexpr int kLinesPerHost = 3;
constexpr int kDeadlineSeconds = 50;

// A host's line: a short sound on its first line only, then digits (no phoneme codes,
// no sound) that name the host and the line.
std::string host_line(int host, int line) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%04d %d", line == 0 ? "AA " : "", host, line);
  return text;
}

// A host that starts once the gate's write end is closed, so that all start at once.
pid_t start_host(const std::string& input, const std::string& output, const std::string& folder,
                 const int gate[2]) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(gate[1]);
    char byte = 0;
    while (::read(gate[0], &byte, 1) < 0) {
    }
    ::close(gate[0]);
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 ||
        ::chdir(folder.c_str()) != 0) {
      _exit(126);
    }
    ::execl(ZSAY_PATH, ZSAY_PATH, "-E", "-P", static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

TEST(ZsayLoad, FiveHundredHostsAtOnceAreEachServedWholeAndInOrder) {
  if (!HAVE_ZEDERA) {
    GTEST_SKIP() << "zedera.so is not built";
  }
  ASSERT_FALSE(driver_listening()) << "a voice driver is already resident";
  // Every host holds two connections (the module's and zsay's own) and some files.
  rlimit files{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
  files.rlim_cur = files.rlim_max;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
  ScratchDir scratch;
  const std::string journal = scratch.file("journal.txt");
  ASSERT_EQ(
      run_program({VOICE_EXE, "/Q", "/W", scratch.file("speech.wav"), "/J", journal}).exit_code, 0);
  const pid_t driver = journal_driver_pid(journal);
  for (int host = 0; host < kHosts; ++host) {
    std::string text;
    for (int line = 0; line < kLinesPerHost; ++line) {
      text += host_line(host, line) + "\n";
    }
    write_text(scratch.file("in" + std::to_string(host)), text);
  }

  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  std::map<pid_t, int> running;
  for (int host = 0; host < kHosts; ++host) {
    const pid_t pid = start_host(scratch.file("in" + std::to_string(host)),
                                 scratch.file("out" + std::to_string(host)), scratch.path(), gate);
    ASSERT_GT(pid, 0);
    running[pid] = host;
  }
  ::close(gate[0]);
  const auto started = std::chrono::steady_clock::now();
  ::close(gate[1]);
  std::vector<int> exit_codes(kHosts, -1);
  const auto deadline = started + std::chrono::seconds(kDeadlineSeconds);
  while (!running.empty() && std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, WNOHANG);
    if (pid <= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    const auto found = running.find(pid);
    if (found != running.end()) {
      exit_codes[static_cast<size_t>(found->second)] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      running.erase(found);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  for (const auto& [pid, host] : running) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  EXPECT_TRUE(running.empty()) << running.size() << " hosts had not ended after "
                               << kDeadlineSeconds << " s";

  int failed = 0;
  for (int host = 0; host < kHosts; ++host) {
    const std::string said = read_text(scratch.file("out" + std::to_string(host)));
    if (exit_codes[static_cast<size_t>(host)] != 0 || !said.empty()) {
      ++failed;
      ADD_FAILURE() << "host " << host << " ended with " << exit_codes[static_cast<size_t>(host)]
                    << ": " << said;
    }
  }
  const int fd = connect_driver();
  uint16_t reply = 0;
  EXPECT_TRUE(fd >= 0 && driver_call(fd, std::string("\x63", 1), &reply));
  ::close(fd);
  EXPECT_TRUE(wait_for_driver_end(driver, 30));

  // Each host's lines in its own order; the hosts' lines interleave as they came.
  std::map<int, std::vector<std::string>> heard;
  const std::vector<std::string> speech = journal_speech(journal);
  for (const std::string& text : speech) {
    const size_t digits = text.find_first_of("0123456789");
    heard[digits == std::string::npos ? -1 : std::stoi(text.substr(digits, 4))].push_back(text);
  }
  int whole = 0;
  for (int host = 0; host < kHosts; ++host) {
    std::vector<std::string> want;
    for (int line = 0; line < kLinesPerHost; ++line) {
      want.push_back(host_line(host, line) + "$");
    }
    if (heard[host] == want) {
      ++whole;
    } else {
      ADD_FAILURE() << "host " << host << "'s lines were not all spoken in order";
    }
  }
  int refused = 0;
  for (const std::string& note : journal_notes(journal)) {
    refused += note.rfind("refused", 0) == 0 ? 1 : 0;
  }
  std::printf(
      "%d hosts at once: %d ended well, %d had every line spoken in order (%zu lines), "
      "%d connections refused as busy, %.2f s\n",
      kHosts, kHosts - failed, whole, speech.size(), refused, seconds);
  RecordProperty("seconds", std::to_string(seconds));
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(whole, kHosts);
  EXPECT_EQ(speech.size(), static_cast<size_t>(kHosts * kLinesPerHost));
}

}  // namespace
