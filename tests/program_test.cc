// The built taviq program run as a child process in a scratch folder: standard
// input piped (the keyboard), standard output and standard error (the screen)
// captured apart, the exit code taken from the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/program_run.h"

namespace fs = std::filesystem;

namespace {

const char kEmptyRunEnd[] =
    "\r\n"
    "\r\n"
    "Total input lines:          0\r\n"
    "Total input statements:     0\r\n"
    "Total input labels:         0\r\n"
    "Total input comments:       0\r\n"
    "Total syntax errors:        0\r\n"
    "Total semantic warnings:    0\r\n"
    "\r\n"
    "Execution time: hh:mm:ss\r\n"
    "\r\n"
    "End of TAVIQ run.\r\n";

TEST_F(ProgramTest, NoArgumentsAndNoInputIsAnEmptyReply) {
  const Outcome outcome = run({}, "");
  EXPECT_EQ(outcome.screen, "Input file:  \r\n");
  EXPECT_EQ(without_time(outcome.out), std::string("TAVIQ Rel 1.1 \r\n\r\n") + kEmptyRunEnd);
  EXPECT_EQ(outcome.exit_code, 1);  // no source was checked
}

TEST_F(ProgramTest, PipedReplyFailsThenWorks) {
  write_file("PROG.CMD", "");
  const Outcome outcome = run({}, "NOPE.SCR\nprog\n");
  EXPECT_EQ(outcome.screen, "Input file:  NOPE.SCR\r\nInput file:  prog\r\n");
  // Looking for the extension upper-cases the whole expanded name.
  std::string upper_dir = dos_dir_;
  for (char& ch : upper_dir) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::string files = "Error opening file: " + upper_dir + "\\NOPE.SCR\r\n" +
                            "Using file:     " + upper_dir + "\\PROG.CMD\r\n";
  EXPECT_EQ(without_time(outcome.out), "TAVIQ Rel 1.1 \r\n\r\n" + files + kEmptyRunEnd);
  EXPECT_EQ(outcome.exit_code, 0);
}

TEST_F(ProgramTest, OutputPromptOnTheScreenCreatesTheFile) {
  write_file("IN.CMD", "; nothing but a comment\r\n");
  const Outcome outcome = run({"/S", "IN.CMD"}, "out.scr\r\n");
  EXPECT_EQ(outcome.screen, "Output file: out.scr\r\n");
  EXPECT_NE(outcome.out.find("Output file is: " + dos_dir_ + "\\out.scr\r\n"), std::string::npos);
  EXPECT_NE(outcome.out.find("Input file size:           25\r\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "out.scr"));
  EXPECT_EQ(outcome.exit_code, 0);
}

TEST_F(ProgramTest, ParameterErrorEndsWithCodeOneAndNothingOnTheScreen) {
  const Outcome outcome = run({"/Q"}, "");
  EXPECT_EQ(outcome.screen, "");
  EXPECT_NE(outcome.out.find("\r\nQ\r\n... Parameter error\r\n"), std::string::npos);
  EXPECT_EQ(outcome.exit_code, 1);
}

TEST_F(ProgramTest, SyntaxErrorEndsWithCodeOneAndDeletesTheOutput) {
  write_file("BAD.CMD", "!!!\r\n");
  const Outcome outcome = run({"/S", "BAD.CMD", "OUT.SCR"}, "");
  EXPECT_NE(outcome.out.find("Line     1: Syntax error\r\n!!!\r\n^\r\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "OUT.SCR"));
  EXPECT_EQ(outcome.exit_code, 1);
}

// Console text is gathered before it is written; with standard output as the output
// file as well, the stripped script still comes between the file announcements and
// the summary, where the run wrote it.
TEST_F(ProgramTest, ConsoleAndOutputFileKeepTheirOrderOnOneStream) {
  write_file("IN.CMD", "PAUSE  1 ; wait\r\n");
  const Outcome outcome = run({"/S", "IN.CMD", "\\dev\\stdout"}, "");
  const size_t announced = outcome.out.find("Output file is: ");
  const size_t script = outcome.out.find("PAUS 1\r");
  const size_t summary = outcome.out.find("Total input lines:");
  ASSERT_NE(announced, std::string::npos);
  ASSERT_NE(script, std::string::npos);
  ASSERT_NE(summary, std::string::npos);
  EXPECT_LT(announced, script);
  EXPECT_LT(script, summary);
  EXPECT_EQ(outcome.exit_code, 0);
}

// No switch is typed at a prompt, so there a '/' separates directories as in a host
// path: an absolute and a relative reply both open the file they name.
TEST_F(ProgramTest, SlashSeparatedRepliesOpenThatFile) {
  fs::create_directories(dir_ / "sub");
  write_file("sub/OK.CMD", "CLEAR\r\n");
  for (const std::string& reply : {(dir_ / "sub/OK.CMD").string(), std::string("sub/OK.CMD")}) {
    SCOPED_TRACE(reply);
    const Outcome outcome = run({}, reply + "\n");
    EXPECT_NE(outcome.out.find("Using file:     " + dos_dir_ + "\\sub\\OK.CMD\r\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("Total input lines:          1\r\n"), std::string::npos);
    EXPECT_EQ(outcome.exit_code, 0);
  }
}

}  // namespace
