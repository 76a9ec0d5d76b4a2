// Whole runs under faults that only the test host can make: a read error in the
// middle of the source, failed and short writes of the output at the first, a later
// and the last flush, a failed create at the prompt, and the end of the keyboard's
// input at a prompt. Each compares the exact console, the bytes that reached the
// output file and the exit code, so that a run loses only what its messages say it
// lost; a run with a failed read or write then deletes its incomplete output.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "compiler/taviq.h"
#include "compiler/test_run.h"
#include "library/disc.h"
#include "library/host_fake.h"

namespace {

constexpr DosError kReadFault = 30;   // DOS "read fault"
constexpr DosError kWriteFault = 29;  // DOS "write fault"
constexpr DosError kAccessDenied = 5;

// 14 bytes in the source, "SET ALAR ON" and CR (12 bytes) under /S.
const std::string kSourceLine = "SET ALARM ON\r\n";
const std::string kOutputLine = "SET ALAR ON\r";
const std::string kWriteMessage = "Error writing to file: \r\n";

std::string repeat(const std::string& text, size_t times) {
  std::string all;
  for (size_t i = 0; i < times; ++i) all += text;
  return all;
}

// The summary from its blank lines to the closing line; sizes only when given.
std::string summary(int lines, int statements, int errors, const char* sizes) {
  char counters[512];
  std::snprintf(counters, sizeof counters,
                "\r\n"
                "\r\n"
                "Total input lines:      %5d\r\n"
                "Total input statements: %5d\r\n"
                "Total input labels:         0\r\n"
                "Total input comments:       0\r\n"
                "Total syntax errors:    %5d\r\n"
                "Total semantic warnings:    0\r\n"
                "\r\n",
                lines, statements, errors);
  return std::string(counters) + sizes + "Execution time:  0:00:00\r\n\r\nEnd of TAVIQ run.\r\n";
}

std::string upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

std::string sizes(unsigned input, unsigned output) {
  char text[128];
  std::snprintf(text, sizeof text, "Input file size:      %7u\r\nOutput file size:     %7u\r\n\r\n",
                input, output);
  return text;
}

class FaultRun : public TaviqRun {
 protected:
  std::string opening() const {
    return in_dir(
        "TAVIQ Rel 1.1 \r\nUsing file:     @\\SRC.CMD\r\nOutput file is: @\\OUT.SCR\r\n\r\n");
  }
  // Lets the nth write (from 1) of the output fail with the DOS error; others run.
  void fail_write(int nth, DosError error) {
    fake_.write_fault = [this, nth, error](int16_t handle, const void* data, uint16_t count,
                                           uint16_t* written) -> std::optional<DosError> {
      if (++writes_ != nth) return pass_write(handle, data, count, written);
      *written = 0;
      return error;
    };
  }
  // Writes through to the file and keeps what reached it in written_: the run deletes
  // an output whose writing failed, so the file itself is gone at the end.
  std::optional<DosError> pass_write(int16_t handle, const void* data, uint16_t count,
                                     uint16_t* written) {
    const DosError error = fake_.PosixHost::write_handle(handle, data, count, written);
    written_.append(static_cast<const char*>(data), *written);
    return error;
  }

  int writes_ = 0;
  std::string written_;
};

// The second 2048-byte piece cannot be read: the 146 lines of the first piece are
// checked and written, the part of line 147 that it holds is dropped, and the run
// goes on to its summary with code 1.
TEST_F(FaultRun, ReadErrorInTheMiddleKeepsTheLinesReadSoFar) {
  write_file("SRC.CMD", repeat(kSourceLine, 200));
  int reads = 0;
  fake_.read_fault = [&reads](int16_t, uint16_t, uint16_t*) -> std::optional<DosError> {
    return ++reads == 2 ? std::optional<DosError>(kReadFault) : std::nullopt;
  };
  fail_write(0, 0);  // no write fails; what reaches the file is kept in written_
  EXPECT_EQ(run({"/S", "SRC.CMD", "OUT.SCR"}), 1);
  EXPECT_EQ(reads, 2) << "nothing is read after the error";
  EXPECT_EQ(fake_.out, opening() + in_dir("Error reading file: @\\SRC.CMD\r\n") +
                           summary(146, 146, 0, sizes(2800, 146 * 12).c_str()));
  EXPECT_EQ(written_, repeat(kOutputLine, 146));
  EXPECT_FALSE(exists("OUT.SCR")) << "an output of part of the source does not stay";
}

// Writes of the output that fail once. A failed flush loses the text of the line
// that caused it (its CR still fits) and nothing else: the next overflow writes the
// kept buffer. Lines of 12 bytes fill the buffer to 2040 after 170 of them.
TEST_F(FaultRun, FailedFlushLosesOnlyTheLineThatCausedIt) {
  struct Case {
    const char* name;
    int failing_write;
    size_t lines;
    size_t lost;  // the line whose text is lost, from 1
  };
  for (const Case& c : {Case{"first flush", 1, 200, 171}, Case{"later flush", 2, 400, 341}}) {
    SCOPED_TRACE(c.name);
    writes_ = 0;
    written_.clear();
    fake_.out.clear();
    write_file("SRC.CMD", repeat(kSourceLine, c.lines));
    fail_write(c.failing_write, kWriteFault);
    EXPECT_EQ(run({"/S", "SRC.CMD", "OUT.SCR"}), 1);
    const std::string want =
        repeat(kOutputLine, c.lost - 1) + "\r" + repeat(kOutputLine, c.lines - c.lost);
    EXPECT_EQ(fake_.out, opening() + kWriteMessage +
                             summary(static_cast<int>(c.lines), static_cast<int>(c.lines), 0,
                                     sizes(static_cast<unsigned>(c.lines * 14),
                                           static_cast<unsigned>(want.size()))
                                         .c_str()));
    EXPECT_EQ(written_, want);
    EXPECT_FALSE(exists("OUT.SCR"));
  }
}

// The last flush, after the loop, fails: what the buffer held never reaches the file,
// as the message says, and the summary shows the size the file really has.
TEST_F(FaultRun, FailedLastFlushIsReportedBeforeTheSummary) {
  write_file("SRC.CMD", repeat(kSourceLine, 10));
  fail_write(1, kWriteFault);
  EXPECT_EQ(run({"/S", "SRC.CMD", "OUT.SCR"}), 1);
  EXPECT_EQ(fake_.out, opening() + kWriteMessage + summary(10, 10, 0, sizes(140, 0).c_str()));
  EXPECT_EQ(written_, "");
  EXPECT_FALSE(exists("OUT.SCR"));
}

// DOS writes only part of the buffer and reports no error: the flush counts as failed
// and the line that caused it is lost, but the bytes that did reach the file are not
// written again when the next overflow writes the rest.
TEST_F(FaultRun, ShortWriteIsNeitherLostNorWrittenTwice) {
  write_file("SRC.CMD", repeat(kSourceLine, 200));
  int writes = 0;
  fake_.write_fault = [this, &writes](int16_t handle, const void* data, uint16_t count,
                                      uint16_t* written) -> std::optional<DosError> {
    return pass_write(handle, data, ++writes == 1 ? 100 : count, written);
  };
  EXPECT_EQ(run({"/S", "SRC.CMD", "OUT.SCR"}), 1);
  const std::string want = repeat(kOutputLine, 170) + "\r" + repeat(kOutputLine, 29);
  EXPECT_EQ(fake_.out,
            opening() + kWriteMessage +
                summary(200, 200, 0, sizes(2800, static_cast<unsigned>(want.size())).c_str()));
  EXPECT_EQ(written_, want);
  EXPECT_FALSE(exists("OUT.SCR"));
}

// A full disc: every write is short with nothing written. Each line from the 171st
// tries again, once for its text and, when the buffer is full, once for its CR; the
// last flush tries once more. The run says so once; the file stays empty.
TEST_F(FaultRun, FullDiscIsReportedOnceForAllTries) {
  write_file("SRC.CMD", repeat(kSourceLine, 200));
  int writes = 0;
  fake_.write_fault = [&writes](int16_t, const void*, uint16_t,
                                uint16_t* written) -> std::optional<DosError> {
    ++writes;
    *written = 0;
    return DosError{0};
  };
  EXPECT_EQ(run({"/S", "SRC.CMD", "OUT.SCR"}), 1);
  // Lines 171-178 store their CR (the fill goes from 2040 to 2048); 179-200 cannot.
  const int tries = 8 + 22 * 2 + 1;
  EXPECT_EQ(writes, tries);
  EXPECT_EQ(fake_.out, opening() + kWriteMessage + summary(200, 200, 0, sizes(2800, 0).c_str()));
  EXPECT_FALSE(exists("OUT.SCR"));
}

// The output cannot be created at the prompt: the message, and the prompt again; the
// second name is created and receives the lines, the first never exists.
TEST_F(FaultRun, CreateFailureAtThePromptAsksAgain) {
  write_file("SRC.CMD", repeat(kSourceLine, 3));
  fake_.create_fault = [](const char* name) -> std::optional<DosError> {
    return std::strstr(name, "bad.scr") != nullptr ? std::optional<DosError>(kAccessDenied)
                                                   : std::nullopt;
  };
  fake_.keys = "bad.scr\rout.scr\r";
  EXPECT_EQ(run({"/S", "SRC.CMD"}), 0);
  EXPECT_EQ(fake_.screen, "Output file: bad.scr\r\nOutput file: out.scr\r\n");
  EXPECT_EQ(fake_.out, in_dir("TAVIQ Rel 1.1 \r\n"
                              "Using file:     @\\SRC.CMD\r\n"
                              "\r\n"
                              "Error opening file: @\\bad.scr\r\n"
                              "Output file is: @\\out.scr\r\n") +
                           summary(3, 3, 0, sizes(42, 36).c_str()));
  EXPECT_EQ(file("out.scr"), repeat(kOutputLine, 3));
  EXPECT_FALSE(exists("bad.scr"));
}

// The keyboard's input ends at a prompt, which reads as Enter: a reply typed up to the
// end is used as it stands, and an empty one gives up, so no line is read, no file
// measured, and the run ends with code 1.
TEST_F(FaultRun, EndOfInputAtAPrompt) {
  write_file("SRC.CMD", repeat(kSourceLine, 2));
  struct Case {
    const char* name;
    std::vector<const char*> args;
    const char* keys;
    const char* screen;
    std::string out;
    int exit_code;
  };
  const std::vector<Case> cases{
      {"reply cut by the end",
       {},
       "src",
       "Input file:  src\r\n",
       // Not found as typed: the name with ".CMD" added is upper case.
       "TAVIQ Rel 1.1 \r\n\r\nUsing file:     " + upper(in_dir("@\\SRC.CMD")) + "\r\n" +
           summary(2, 2, 0, ""),
       0},
      {"nothing at the output prompt",
       {"/S", "SRC.CMD"},
       "",
       "Output file: \r\n",
       in_dir("TAVIQ Rel 1.1 \r\nUsing file:     @\\SRC.CMD\r\n\r\n") + summary(0, 0, 0, ""),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    host.keys = c.keys;
    EXPECT_EQ(run_on(host, c.args), c.exit_code);
    EXPECT_EQ(host.screen, c.screen);
    EXPECT_EQ(host.out, c.out);
  }
}

}  // namespace
