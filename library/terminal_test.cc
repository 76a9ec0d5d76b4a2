// KB_READ on a real terminal (a tmux pane): raw mode while a key is awaited, arrow
// keys from escape sequences, and the terminal's own settings back afterwards, also
// when a signal ends the wait.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "library/test_scratch.h"

namespace {

std::string run(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[256];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
      output.append(chunk, n);
    }
    ::pclose(pipe);
  }
  return output;
}

bool eventually(const std::function<bool()>& ready) {
  for (int i = 0; i < 200; ++i) {
    if (ready()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Runs kbread_probe in a pane of a private tmux server, followed by a sleep so that
// the pane and its terminal stay after the probe ends.
class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "tmux is not installed";
    }
  }
  void TearDown() override {
    if (started_) {
      run(tmux_ + " kill-server 2>/dev/null");
    }
  }
  std::string tmux(const std::string& arguments) { return run(tmux_ + " " + arguments); }
  std::string settings() { return run("stty -F " + tty_ + " -a"); }
  std::string report() { return ScratchDir::read(report_); }

  // Starts the probe and waits until it waits for a key in raw mode.
  void start_probe() {
    tmux("new-session -d -x 100 -y 10 '" KBREAD_PROBE_PATH " " + report_ + "; sleep 60'");
    started_ = true;
    ASSERT_TRUE(eventually([&] { return contains(tmux("capture-pane -p"), "ready>"); }))
        << tmux("capture-pane -p");
    tty_ = tmux("display -p '#{pane_tty}'");
    tty_.erase(tty_.find_last_not_of('\n') + 1);
    ASSERT_TRUE(eventually([&] { return contains(settings(), "-icanon"); }))
        << "no raw mode while a key is awaited: " << settings();
    EXPECT_TRUE(contains(settings(), "-echo "));
  }

  ScratchDir scratch_;
  const std::string tmux_ = "TERM=${TERM:-xterm} tmux -f /dev/null -S " + scratch_.path() + "/sock";
  const std::string report_ = scratch_.path() + "/report";
  std::string tty_;
  bool started_ = false;
};

TEST_F(Terminal, ReadsKeysInRawModeAndRestoresTheTerminal) {
  ASSERT_NO_FATAL_FAILURE(start_probe());
  // One key at a time, each while the probe waits: A B Backspace C, Up (ignored),
  // Right (a blank), D, Left (rubs out the D), Enter.
  for (const char* key : {"A", "B", "BSpace", "C", "Up", "Right", "D", "Left", "Enter"}) {
    tmux(std::string("send-keys ") + key);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  ASSERT_TRUE(eventually([&] { return contains(report(), "terminal="); }))
      << tmux("capture-pane -p");
  EXPECT_EQ(report(), "length=5 line=[AC \\x0D\\x0A] terminal=restored\n");
  const std::string after = settings();
  EXPECT_FALSE(contains(after, "-icanon")) << after;
  EXPECT_FALSE(contains(after, "-echo ")) << after;
  const std::string pane = tmux("capture-pane -p");  // trailing blanks are not shown
  EXPECT_TRUE(contains(pane, "ready> AC\n")) << pane;
}

// A signal that ends the wait puts the terminal back first; a closed pipe's signal
// as well, though no read raises it. Each case has a tmux server of its own.
class SignalDuringTheWait : public Terminal, public ::testing::WithParamInterface<int> {};

TEST_P(SignalDuringTheWait, RestoresTheTerminal) {
  ASSERT_NO_FATAL_FAILURE(start_probe());
  const int pid = std::atoi(ScratchDir::read(report_ + ".pid").c_str());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, GetParam()), 0);
  ASSERT_TRUE(eventually([&] { return !contains(settings(), "-icanon"); }))
      << "still raw after the probe ended: " << settings();
  EXPECT_FALSE(contains(settings(), "-echo ")) << settings();
  EXPECT_EQ(report(), "") << "the signal ended the probe during the wait";
}

INSTANTIATE_TEST_SUITE_P(Terminal, SignalDuringTheWait, ::testing::Values(SIGTERM, SIGPIPE),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           return signal.param == SIGPIPE ? std::string("SIGPIPE")
                                                          : std::string("SIGTERM");
                         });

}  // namespace
