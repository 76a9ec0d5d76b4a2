// Whole runs whose faults only the test host can make: a read-only source (the
// POSIX host refuses nothing to root), a failing read, a failing create; and runs
// too big for a golden case (counters past their wrap). Runs that need no fault are
// golden cases under tests/golden/.
#include "compiler/taviq.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/test_run.h"
#include "library/host_fake.h"

namespace {

using TaviqRunTest = TaviqRun;

// The blank lines of the end-of-run checks and of the summary, then its counters.
const std::string kEmptySummary =
    "\r\n"
    "\r\n"
    "Total input lines:          0\r\n"
    "Total input statements:     0\r\n"
    "Total input labels:         0\r\n"
    "Total input comments:       0\r\n"
    "Total syntax errors:        0\r\n"
    "Total semantic warnings:    0\r\n"
    "\r\n";

TEST_F(TaviqRunTest, ReadOnlySourceIsRefused) {
  write_file("RO.CMD", "\r\n");
  fake_.open_fault = [](const char*, uint8_t access) -> std::optional<DosError> {
    return access == 2 ? std::optional<DosError>(5) : std::nullopt;  // as DOS: read-only
  };
  EXPECT_EQ(run({"RO.CMD"}), 1);  // nothing was checked
  EXPECT_EQ(fake_.out, in_dir("TAVIQ Rel 1.1 \r\n"
                              "Error opening file: @\\RO.CMD\r\n"
                              "\r\n"
                              "\r\n"
                              "... Parameter error\r\n"
                              "\r\n"
                              "End of TAVIQ run.\r\n"));
}

TEST_F(TaviqRunTest, ReadOnlySourceAtThePromptAsksAgain) {
  write_file("RO.CMD", "");
  fake_.open_fault = [](const char*, uint8_t access) -> std::optional<DosError> {
    return access == 2 ? std::optional<DosError>(5) : std::nullopt;
  };
  fake_.keys = "ro.cmd\r\r";
  EXPECT_EQ(run({}), 1);
  EXPECT_EQ(fake_.screen, "Input file:  ro.cmd\r\nInput file:  \r\n");
  EXPECT_EQ(fake_.out, in_dir("TAVIQ Rel 1.1 \r\n"
                              "\r\n"
                              "Error opening file: @\\ro.cmd\r\n"  // a reply keeps its case
                              + kEmptySummary +
                              "Execution time:  0:00:00\r\n"
                              "\r\n"
                              "End of TAVIQ run.\r\n"));
}

TEST_F(TaviqRunTest, ReadErrorStillEndsWithTheSummary) {
  write_file("SRC.CMD", "A\r\n");
  write_file("OUT.SCR", "");
  fake_.read_fault = [](int16_t, uint16_t, uint16_t*) -> std::optional<DosError> { return 5; };
  EXPECT_EQ(run({"/S", "SRC.CMD", "OUT.SCR"}), 1);  // a read error never ends with 0
  EXPECT_EQ(fake_.out, in_dir("TAVIQ Rel 1.1 \r\n"
                              "Using file:     @\\SRC.CMD\r\n"
                              "Output file is: @\\OUT.SCR\r\n"
                              "\r\n"
                              "Error reading file: @\\SRC.CMD\r\n" +
                              kEmptySummary +
                              "Input file size:            3\r\n"
                              "Output file size:           0\r\n"
                              "\r\n"
                              "Execution time:  0:00:00\r\n"
                              "\r\n"
                              "End of TAVIQ run.\r\n"));
}

TEST_F(TaviqRunTest, CreateFailureNamesTheOutput) {
  write_file("SRC.CMD", "");
  fake_.create_fault = [](const char*) -> std::optional<DosError> { return 5; };
  EXPECT_EQ(run({"SRC.CMD", "OUT.SCR", "/K"}), 1);
  EXPECT_EQ(fake_.out, in_dir("TAVIQ Rel 1.1 \r\n"
                              "Using file:     @\\SRC.CMD\r\n"
                              "Error opening file: @\\OUT.SCR\r\n"
                              "\r\n"
                              " /K\r\n"
                              "... Parameter error\r\n"
                              "\r\n"
                              "End of TAVIQ run.\r\n"));
}

// The counters wrap at 65,536 and are shown wrapped, but a run whose findings
// brought one of them back to 0 still ends with code 1 and loses its output.
TEST_F(TaviqRunTest, FindingsPastTheCounterWrapStillCount) {
  struct Case {
    const char* name;
    std::string line;  // 65,536 of them are findings (every RETURN after the first)
    size_t lines;
    const char* counter_line;
    bool output_stays;  // only syntax errors delete it
  };
  for (const Case& c :
       {Case{"syntax errors", "!!!\r\n", 65536, "Total syntax errors:        0\r\n", false},
        Case{"semantic warnings", "RETURN\r\n", 65537, "Total semantic warnings:    0\r\n",
             true}}) {
    SCOPED_TRACE(c.name);
    std::string source;
    for (size_t i = 0; i < c.lines; ++i) source += c.line;
    write_file("SRC.CMD", source);
    FakeHost host;
    EXPECT_EQ(run_on(host, {"/S", "SRC.CMD", "OUT.SCR"}), 1);
    EXPECT_NE(host.out.find(c.counter_line), std::string::npos);
    EXPECT_EQ(exists("OUT.SCR"), c.output_stays);
  }
}

// A run with every kind of finding, then a clean one: whatever the first left set (the
// counters, the error and warning flags, the labels, the open domains) must not reach
// the second, whose exit code and summary are those of a first run.
TEST_F(TaviqRunTest, RunsAgainFromAFreshState) {
  write_file("BAD.CMD",
             "!!!\r\n"           // a syntax error
             "L:\r\nL:\r\n"      // a duplicate label
             "GOTO NOWHERE\r\n"  // an undefined label
             "RETURN\r\n"        // unreachable
             "IF N1 EQ 1\r\n");  // a domain never closed
  EXPECT_EQ(run({"/X", "BAD.CMD"}), 1);
  EXPECT_NE(fake_.out.find("Total syntax errors:        1\r\n"), std::string::npos);
  EXPECT_EQ(fake_.out.find("Total semantic warnings:    0\r\n"), std::string::npos);
  write_file("SRC.CMD", "");
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    fake_.out.clear();
    EXPECT_EQ(run({"/X", "SRC.CMD"}), 0);
    EXPECT_EQ(fake_.out, in_dir("TAVIQ Rel 1.1 \r\n"
                                "Using file:     @\\SRC.CMD\r\n"
                                "\r\n" +
                                kEmptySummary +
                                "Execution time:  0:00:00\r\n"
                                "\r\n"
                                "End of TAVIQ run.\r\n"));
  }
}

}  // namespace
