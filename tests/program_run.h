// Test helper: built programs run as child processes in a scratch folder under /tmp.
// run() gives a whole taviq run: standard input fed from a string (the keyboard),
// standard output and standard error (the screen) captured apart, and how the
// process ended. start() leaves a program running, for tests that look at it or
// signal it while it works.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

struct Outcome {
  std::string out;     // standard output
  std::string screen;  // standard error
  int exit_code = -1;  // -1 when a signal ended the process
  int signal = 0;      // the signal that ended it
};

inline std::string drain(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return bytes;
}

// Polls for up to about twenty seconds (a program under valgrind starts slowly)
// until ready() holds.
inline bool eventually(const std::function<bool()>& ready) {
  for (int i = 0; i < 1000; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

class ProgramTest : public testing::Test {
 protected:
  // A run that never ends (a source that never closes) is ended by this alarm.
  static constexpr unsigned kRunSeconds = 30;

  void SetUp() override {
    char pattern[] = "/tmp/tvqXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    dos_dir_ = "C:" + dir_.string();
    for (char& ch : dos_dir_) ch = ch == '/' ? '\\' : ch;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string file(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  bool exists(const std::string& name) const {
    std::error_code ignored;
    return std::filesystem::symlink_status(dir_ / name, ignored).type() !=
           std::filesystem::file_type::not_found;
  }

  // Runs taviq with the arguments, feeding `input` to standard input and then
  // closing it. The descriptors in `closed` (0, 1 or 2) are closed instead.
  Outcome run(const std::vector<std::string>& args, const std::string& input,
              const std::vector<int>& closed = {}) {
    int in[2], out[2], err[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    const pid_t child = fork();
    if (child == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
      exec_in_scratch(TAVIQ_PROGRAM, args, closed);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    Outcome outcome;
    std::thread screen_reader([&] { outcome.screen = drain(err[0]); });
    std::thread input_writer([&] {
      (void)!write(in[1], input.data(), input.size());
      close(in[1]);
    });
    outcome.out = drain(out[0]);
    screen_reader.join();
    input_writer.join();
    finish(child, &outcome);
    return outcome;
  }

  // Starts a program with standard input, output and error on /dev/null, or closed
  // where `closed` says; gives its process id.
  pid_t start(const char* program, const std::vector<std::string>& args,
              const std::vector<int>& closed = {}) {
    const pid_t child = fork();
    if (child == 0) {
      const int null_fd = open("/dev/null", O_RDWR);
      for (int fd = 0; fd <= 2; ++fd) dup2(null_fd, fd);
      if (null_fd > 2) close(null_fd);
      exec_in_scratch(program, args, closed);
    }
    return child;
  }

  // Waits for a child and says how it ended.
  static void finish(pid_t child, Outcome* outcome) {
    int status = 0;
    waitpid(child, &status, 0);
    outcome->exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome->signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

  // The run's standard output with the real run time blanked.
  static std::string without_time(std::string out) {
    const std::string label = "Execution time: ";
    const size_t at = out.find(label);
    if (at != std::string::npos) out.replace(at + label.size(), 8, "hh:mm:ss");
    return out;
  }

  std::filesystem::path dir_;
  std::string dos_dir_;

 private:
  [[noreturn]] void exec_in_scratch(const char* program, const std::vector<std::string>& args,
                                    const std::vector<int>& closed) {
    if (chdir(dir_.c_str()) != 0) _exit(126);
    for (int fd : closed) close(fd);
    // The signals a test sends end the program as they would at a shell's prompt,
    // whatever the test runner ignores.
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(signal_number, SIG_DFL);
    alarm(kRunSeconds);
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
};
