// Whole runs of taviq that must never lose a file or pass a failure for success: an
// output that is the source, closed standard descriptors, sources that are pipes,
// read-only sources, deletion of what is not the run's own file, runs ended by
// signals, host paths, over-long command lines and control bytes on a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/program_run.h"

namespace fs = std::filesystem;

namespace {

using SafeRun = ProgramTest;

const std::string kSource = "CLEAR\r\nCLEAR\r\n";

// Every spelling that leads to the source fails as a create that failed, before the
// source is emptied: on the command line with the parameter error, at a prompt with
// the prompt again.
TEST_F(SafeRun, OutputThatIsTheSourceIsRefused) {
  struct Case {
    const char* name;
    const char* source_file;
    std::vector<std::string> args;
    std::string input;
    std::string want;  // part of the console
    int exit_code;
  };
  const std::string refused = "\r\n\r\n\r\n... Parameter error\r\n";
  const std::vector<Case> cases{
      {"the same name",
       "A.CMD",
       {"/S", "A.CMD", "A.CMD"},
       "",
       "Error opening file: " + dos_dir_ + "\\A.CMD" + refused,
       1},
      {"another letter case",
       "a.cmd",
       {"/S", "a.cmd", "A.CMD"},
       "",
       "Error opening file: " + dos_dir_ + "\\A.CMD" + refused,
       1},
      {"the name of the .CMD retry",
       "A.CMD",
       {"/S", "A", "a.cmd"},
       "",
       "Error opening file: " + dos_dir_ + "\\A.CMD" + refused,
       1},
      {"a symbolic link",
       "A.CMD",
       {"/S", "A.CMD", "SOFT.SCR"},
       "",
       "Error opening file: " + dos_dir_ + "\\SOFT.SCR" + refused,
       1},
      {"a hard link",
       "A.CMD",
       {"/S", "A.CMD", "HARD.SCR"},
       "",
       "Error opening file: " + dos_dir_ + "\\HARD.SCR" + refused,
       1},
      {"at the prompt",
       "A.CMD",
       {"/S", "A.CMD"},
       "a.cmd\nOUT.SCR\n",
       "Error opening file: " + dos_dir_ + "\\a.cmd\r\nOutput file is: " + dos_dir_ +
           "\\OUT.SCR\r\n",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    write_file(c.source_file, kSource);
    fs::create_symlink(c.source_file, dir_ / "SOFT.SCR");
    fs::create_hard_link(dir_ / c.source_file, dir_ / "HARD.SCR");
    const Outcome outcome = run(c.args, c.input);
    EXPECT_NE(outcome.out.find(c.want), std::string::npos) << outcome.out;
    EXPECT_EQ(file(c.source_file), kSource) << "the source is never touched";
    EXPECT_EQ(outcome.exit_code, c.exit_code);
  }
}

// A closed standard descriptor is opened on /dev/null first, so that neither the
// source nor the output takes it: the console's text, the prompt and the keyboard
// stay away from the files.
TEST_F(SafeRun, ClosedStandardDescriptorsTakeNoFile) {
  struct Case {
    const char* name;
    int closed;
    std::vector<std::string> args;
    std::string source;
    std::string input;
    int exit_code;
  };
  const std::vector<Case> cases{
      {"standard output closed", 1, {"/S", "A.CMD", "A.SCR"}, kSource, "", 0},
      {"standard error closed, with a prompt", 2, {"/S", "A.CMD"}, kSource, "A.SCR\n", 0},
      // Were the source the keyboard, its first line would be the reply and name the
      // output: VICTIM.TXT would be emptied.
      {"standard input closed, with a prompt", 0, {"/S", "A.CMD"}, "VICTIM.TXT\r\n", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("A.CMD", c.source);
    write_file("VICTIM.TXT", "precious");
    fs::remove(dir_ / "A.SCR");
    const Outcome outcome = run(c.args, c.input, {c.closed});
    EXPECT_EQ(file("A.CMD"), c.source);
    EXPECT_EQ(file("VICTIM.TXT"), "precious");
    EXPECT_EQ(exists("A.SCR"), c.exit_code == 0);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
  }
}

// A source that is not a regular file is read to its end: standard input as
// \DEV\STDIN, and a named pipe whose writer finishes.
TEST_F(SafeRun, PipesAreReadToTheirEnd) {
  const Outcome piped = run({"/S", "\\DEV\\STDIN", "OUT.SCR"}, kSource);
  EXPECT_NE(piped.out.find("Total input lines:          2\r\n"), std::string::npos) << piped.out;
  EXPECT_EQ(piped.exit_code, 0);
  EXPECT_TRUE(exists("OUT.SCR"));

  ASSERT_EQ(mkfifo((dir_ / "PIPE.CMD").c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(dir_ / "PIPE.CMD", std::ios::binary) << kSource; });
  const Outcome named = run({"/S", "PIPE.CMD", "PIPE.SCR"}, "");
  writer.join();
  EXPECT_NE(named.out.find("Total input lines:          2\r\n"), std::string::npos) << named.out;
  EXPECT_EQ(named.exit_code, 0);
  EXPECT_EQ(file("PIPE.SCR"), file("OUT.SCR"));
}

// A source without a write bit is refused as read-only whoever runs taviq, root too.
TEST_F(SafeRun, ReadOnlySourceIsRefusedForEveryUser) {
  write_file("RO.CMD", kSource);
  ASSERT_EQ(chmod((dir_ / "RO.CMD").c_str(), 0444), 0);
  const Outcome outcome = run({"/S", "RO.CMD", "OUT.SCR"}, "");
  EXPECT_NE(outcome.out.find("Error opening file: " + dos_dir_ + "\\RO.CMD\r\n"), std::string::npos)
      << outcome.out;
  EXPECT_FALSE(exists("OUT.SCR"));
  EXPECT_EQ(outcome.exit_code, 1);
}

// After syntax errors only the regular file this run created or emptied is deleted:
// a link to a device stays; through a link to a file, that file goes.
TEST_F(SafeRun, DeletionTakesOnlyTheFileThisRunMade) {
  write_file("BAD.CMD", "!!!\r\n");
  write_file("REAL.SCR", "old");
  fs::create_symlink("/dev/null", dir_ / "NULL.SCR");
  fs::create_symlink("REAL.SCR", dir_ / "LINK.SCR");
  EXPECT_EQ(run({"/1", "BAD.CMD", "NULL.SCR"}, "").exit_code, 1);
  EXPECT_TRUE(fs::is_symlink(dir_ / "NULL.SCR"));
  EXPECT_EQ(run({"/1", "BAD.CMD", "LINK.SCR"}, "").exit_code, 1);
  EXPECT_FALSE(exists("REAL.SCR"));
}

// A run ended by a signal leaves nothing at the output name, not the part written so
// far (nor what was there before: the create emptied it), and ends by that signal.
TEST_F(SafeRun, InterruptedRunLeavesNoPartialOutput) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(signal_number);
    fs::remove(dir_ / "PIPE.CMD");
    ASSERT_EQ(mkfifo((dir_ / "PIPE.CMD").c_str(), 0600), 0);
    write_file("OUT.SCR", "what was there before");
    const pid_t child = start(TAVIQ_PROGRAM, {"/S", "PIPE.CMD", "OUT.SCR"});
    // More than one output buffer's worth, so that part of the output is written;
    // the pipe stays open, so the run goes on waiting for the rest.
    std::ofstream source(dir_ / "PIPE.CMD", std::ios::binary);
    for (int i = 0; i < 400; ++i) source << "SET ALARM ON\r\n";
    source.flush();
    EXPECT_TRUE(eventually([&] { return file("OUT.SCR").rfind("SET ALAR ON\r", 0) == 0; }));
    kill(child, signal_number);
    Outcome outcome;
    finish(child, &outcome);
    source.close();
    EXPECT_EQ(outcome.signal, signal_number);
    EXPECT_FALSE(exists("OUT.SCR"));
  }
}

// A signal ignored when the run starts (SIGHUP under nohup) stays ignored: the run
// carries on to its end and its output is kept whole, not removed as if the signal
// had ended it.
TEST_F(SafeRun, SignalIgnoredAtStartLeavesTheRunAndItsOutput) {
  ASSERT_EQ(mkfifo((dir_ / "PIPE.CMD").c_str(), 0600), 0);
  const std::string command =
      std::string("trap '' HUP; exec ") + TAVIQ_PROGRAM + " /S PIPE.CMD OUT.SCR";
  const pid_t child = start("/bin/sh", {"-c", command});
  std::ofstream source(dir_ / "PIPE.CMD", std::ios::binary);
  for (int i = 0; i < 400; ++i) source << "SET ALARM ON\r\n";
  source.flush();
  ASSERT_TRUE(eventually([&] { return file("OUT.SCR").rfind("SET ALAR ON\r", 0) == 0; }));
  kill(child, SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(exists("OUT.SCR")) << "the ignored signal removed the output";
  for (int i = 0; i < 100; ++i) source << "CLEAR\r\n";
  source.close();
  Outcome outcome;
  finish(child, &outcome);
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exit_code, 0);
  std::string want;
  for (int i = 0; i < 400; ++i) want += "SET ALAR ON\r";
  for (int i = 0; i < 100; ++i) want += "CLEA\r";
  EXPECT_EQ(file("OUT.SCR"), want);
}

// Host paths on the command line, absolute and relative, name their files; the
// output is created in upper case, as every name of the command line.
TEST_F(SafeRun, HostPathsOnTheCommandLine) {
  fs::create_directories(dir_ / "scripts");
  fs::create_directories(dir_ / "out");
  write_file("scripts/dialup.cmd", kSource);
  const Outcome outcome = run({"/S", (dir_ / "scripts/dialup.cmd").string(), "out/dialup.scr"}, "");
  std::string upper_dir = dos_dir_;  // the command tail is upper-cased
  for (char& ch : upper_dir) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_NE(outcome.out.find("Using file:     " + upper_dir + "\\SCRIPTS\\DIALUP.CMD\r\n"),
            std::string::npos)
      << outcome.out;
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_TRUE(exists("out/DIALUP.SCR"));
}

// A command line longer than the 126 characters of a DOS command tail is refused
// with the usage text; cut, it would have named the output "OUTPU".
TEST_F(SafeRun, CommandLineThatDoesNotFitIsRefused) {
  write_file("IN.CMD", kSource);
  std::vector<std::string> args{"/S", "IN.CMD"};
  for (int i = 0; i < 37; ++i) args.push_back("/T");  // 121 characters so far
  args.push_back("OUTPUT.SCR");
  const Outcome outcome = run(args, "");
  EXPECT_NE(outcome.out.find("usage is: "), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("\r\n\r\n\r\n... Parameter error\r\n"), std::string::npos);
  EXPECT_EQ(outcome.out.find("Using file:"), std::string::npos) << "nothing was opened";
  EXPECT_FALSE(exists("OUTPU"));
  EXPECT_EQ(outcome.exit_code, 1);
}

std::string shell_output(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[256];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, n);
    pclose(pipe);
  }
  return output;
}

// A script's control bytes echoed in a message cannot drive the user's terminal: on a
// terminal (a tmux pane) they are shown as ^[ and the like, DEL as ^?; into a pipe
// they stay exact.
TEST_F(SafeRun, ControlBytesOfTheScriptAreShownOnATerminal) {
  write_file("ESC.CMD", "!!!\x1b[2J\x07\x7f\r\n");
  const Outcome piped = run({"ESC.CMD"}, "");
  EXPECT_NE(piped.out.find("\r\n!!!\x1b[2J\x07\x7f\r\n^\r\n"), std::string::npos) << piped.out;
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const std::string tmux = "TERM=${TERM:-xterm} tmux -f /dev/null -S " + dir_.string() + "/sock";
  shell_output(tmux + " new-session -d -x 120 -y 40 'cd " + dir_.string() + " && " + TAVIQ_PROGRAM +
               " ESC.CMD </dev/null 2>/dev/null; sleep 60'");
  const bool shown = eventually([&] {
    return shell_output(tmux + " capture-pane -p").find("!!!^[[2J^G^?") != std::string::npos;
  });
  const std::string pane = shell_output(tmux + " capture-pane -p");
  shell_output(tmux + " kill-server 2>/dev/null");
  EXPECT_TRUE(shown) << pane;
}

}  // namespace
