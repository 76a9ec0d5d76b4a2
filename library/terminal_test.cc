// KB_READ on a real terminal (a tmux pane): raw mode while a key is awaited, arrow
// keys from escape sequences, and the terminal's own settings back afterwards.
#include <gtest/gtest.h>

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

  ScratchDir scratch_;
  const std::string tmux_ = "TERM=${TERM:-xterm} tmux -f /dev/null -S " + scratch_.path() + "/sock";
  bool started_ = false;
};

TEST_F(Terminal, ReadsKeysInRawModeAndRestoresTheTerminal) {
  const std::string report = scratch_.path() + "/report";
  tmux("new-session -d -x 100 -y 10 '" KBREAD_PROBE_PATH " " + report + "; sleep 60'");
  started_ = true;
  ASSERT_TRUE(eventually([&] { return tmux("capture-pane -p").find("ready>") != std::string::npos; }))
      << tmux("capture-pane -p");
  std::string tty = tmux("display -p '#{pane_tty}'");
  tty.erase(tty.find_last_not_of('\n') + 1);
  const std::string settings = "stty -F " + tty + " -a";
  ASSERT_TRUE(eventually([&] { return run(settings).find("-icanon") != std::string::npos; }))
      << "no raw mode while a key is awaited: " << run(settings);
  EXPECT_NE(run(settings).find("-echo "), std::string::npos);

  // One key at a time, each while the probe waits: A B Backspace C, Up (ignored),
  // Right (a blank), D, Left (rubs out the D), Enter.
  for (const char* key : {"A", "B", "BSpace", "C", "Up", "Right", "D", "Left", "Enter"}) {
    tmux(std::string("send-keys ") + key);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  ASSERT_TRUE(eventually([&] { return ScratchDir::read(report).find("terminal=") != std::string::npos; }))
      << tmux("capture-pane -p");
  EXPECT_EQ(ScratchDir::read(report), "length=5 line=[AC \\x0D\\x0A] terminal=restored\n");
  const std::string after = run(settings);
  EXPECT_EQ(after.find("-icanon"), std::string::npos) << after;
  EXPECT_EQ(after.find("-echo "), std::string::npos) << after;
  const std::string pane = tmux("capture-pane -p");  // trailing blanks are not shown
  EXPECT_NE(pane.find("ready> AC\n"), std::string::npos) << pane;
}

}  // namespace
