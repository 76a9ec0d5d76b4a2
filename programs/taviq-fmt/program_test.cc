// Whole runs of taviq-fmt in a scratch folder: standard input, files, -w, -d, --check,
// .editorconfig, the notes on standard error and the exit codes, as exact bytes.
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "tests/program_run.h"

namespace {

// A script that needs laying out, and its layout (keywords as written).
const std::string kRough = "DO\r\nN1=N1+1\r\n\r\n\r\nUNTIL N1 GE 5   \r\n";
// Against kRough this shows four rules at once: the block body moves in by the default 4 blanks,
// the operators get blanks around them, two blank lines become one, and the blanks after "GE 5"
// go. The CR LF ends stay.
const std::string kLaid = "DO\r\n    N1 = N1 + 1\r\n\r\nUNTIL N1 GE 5\r\n";

class TaviqFmt : public ProgramTest {};

// A table of whole runs, each row with its own files, arguments and input, compared byte for byte.
// The rows name files relative to the scratch folder, so the names in the expected messages carry
// no path.
TEST_F(TaviqFmt, Runs) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> args;
    std::string input;
    std::string out;
    // Compared with what the run left in outcome.screen, where the notes and errors of standard
    // error arrive.
    std::string err;
    int exit_code;
    // A file not listed here is not looked at, so an empty map checks nothing about the folder.
    std::map<std::string, std::string> after;  // files as they must be afterwards
  };
  // The program's default style is full, which may respell keywords; with keep, a row's expected
  // bytes depend on the layout alone.
  const std::string keep = "--keywords=keep";
  // The two --check rows about a shorter and a longer layout reach different ends of Compare. For
  // the file cut short no byte differs, and changed() is true because at stops before
  // before.size(). For "HANGUP" the layout's 8 bytes do not fit in the file's 6, so put() sets
  // differs.
  const Case cases[] = {
      {"standard input with no file", {}, {keep}, kRough, kLaid, "", 0, {}},
      {"standard input as -", {}, {keep, "-"}, kRough, kLaid, "", 0, {}},
      {"a file to standard output, left as it was",
       {{"A.CMD", kRough}},
       {keep, "A.CMD"},
       "",
       kLaid,
       "",
       0,
       {{"A.CMD", kRough}}},
      {"two files one after the other",
       {{"A.CMD", kRough}, {"B.CMD", "HANGUP\r\n"}},
       {keep, "A.CMD", "B.CMD"},
       "",
       kLaid + "HANGUP\r\n",
       "",
       0,
       {}},
      {"--check lists what would change and exits 1",
       {{"A.CMD", kRough}, {"B.CMD", kLaid}},
       {keep, "--check", "A.CMD", "B.CMD"},
       "",
       "A.CMD\n",
       "",
       1,
       {{"A.CMD", kRough}}},
      {"--check sees a layout that is the file cut short",
       {{"A.CMD", "HANGUP\r\n\r\n\r\n"}},
       {keep, "--check", "A.CMD"},
       "",
       "A.CMD\n",
       "",
       1,
       {}},
      {"--check sees a layout that is the file and more",
       {{"A.CMD", "HANGUP"}},
       {keep, "--check", "A.CMD"},
       "",
       "A.CMD\n",
       "",
       1,
       {}},
      {"--check of laid-out files is quiet",
       {{"B.CMD", kLaid}},
       {keep, "--check", "B.CMD"},
       "",
       "",
       "",
       0,
       {}},
      {"-d prints a unified diff",
       {{"A.CMD", "DO\r\nN1=1\r\nUNTIL FOUND\r\n"}},
       {keep, "-d", "A.CMD"},
       "",
       "--- A.CMD.orig\n+++ A.CMD\n@@ -1,3 +1,3 @@\n DO\r\n-N1=1\r\n+    N1 = 1\r\n UNTIL "
       "FOUND\r\n",
       "",
       0,
       {{"A.CMD", "DO\r\nN1=1\r\nUNTIL FOUND\r\n"}}},
      {"-d of a laid-out file prints nothing",
       {{"B.CMD", kLaid}},
       {keep, "--diff", "B.CMD"},
       "",
       "",
       "",
       0,
       {}},
      {"-w writes the layout back",
       {{"A.CMD", kRough}, {"B.CMD", kLaid}},
       {keep, "-w", "A.CMD", "B.CMD"},
       "",
       "",
       "",
       0,
       {{"A.CMD", kLaid}, {"B.CMD", kLaid}}},
      {"-w of a missing file: 2, the others still written",
       {{"A.CMD", kRough}},
       {keep, "-w", "NONE.CMD", "A.CMD"},
       "",
       "",
       "taviq-fmt: NONE.CMD: No such file or directory\n",
       2,
       {{"A.CMD", kLaid}}},
      {"-w on standard input is refused",
       {},
       {"-w"},
       kRough,
       "",
       "taviq-fmt: -w cannot write standard input back\n",
       2,
       {}},
      {"LF line ends converted, and said",
       {{"U.CMD", "DO\nHANGUP\nUNTIL FOUND\n"}},
       {keep, "U.CMD"},
       "",
       "DO\r\n    HANGUP\r\nUNTIL FOUND\r\n",
       "U.CMD: note: LF line ends converted to CR LF\n",
       0,
       {}},
      {"a syntax error left as written, and said",
       {{"E.CMD", "DO\r\n  N1 = = 2 \r\nUNTIL FOUND\r\n"}},
       {keep, "E.CMD"},
       "",
       "DO\r\n  N1 = = 2 \r\nUNTIL FOUND\r\n",
       "E.CMD:2:1: warning: syntax error: line left as written\n",
       0,
       {}},
      {"--indent sets the width",
       {},
       {keep, "--indent=2"},
       kRough,
       "DO\r\n  N1 = N1 + 1\r\n\r\nUNTIL N1 GE 5\r\n",
       "",
       0,
       {}},
      {".editorconfig's indent_size for the file",
       {{".editorconfig", "root = true\n[*.CMD]\nindent_size = 3\n"}, {"A.CMD", kRough}},
       {keep, "A.CMD"},
       "",
       "DO\r\n   N1 = N1 + 1\r\n\r\nUNTIL N1 GE 5\r\n",
       "",
       0,
       {}},
      {"--indent wins over .editorconfig",
       {{".editorconfig", "root = true\n[*.CMD]\nindent_size = 3\n"}, {"A.CMD", kRough}},
       {keep, "--indent=1", "A.CMD"},
       "",
       "DO\r\n N1 = N1 + 1\r\n\r\nUNTIL N1 GE 5\r\n",
       "",
       0,
       {}},
      {"--keywords=short",
       {},
       {"--keywords=short"},
       "SET ALARM ON\r\nhangup\r\n",
       "SET ALAR ON\r\nHANG\r\n",
       "",
       0,
       {}},
      {"a wrong indent",
       {},
       {"--indent=17"},
       "",
       "",
       "taviq-fmt: --indent takes a number from 0 to 16\n",
       2,
       {}},
      {"a wrong keyword style",
       {},
       {"--keywords=long"},
       "",
       "",
       "taviq-fmt: --keywords is full, short or keep\n",
       2,
       {}},
      {"modes exclude each other",
       {},
       {"-w", "--check"},
       "",
       "",
       "taviq-fmt: -w, -d and --check exclude each other\n",
       2,
       {}},
  };
  for (const Case& c : cases) {
    // The EXPECT checks below carry on after a failure, so the trace is what tells which row
    // failed.
    SCOPED_TRACE(c.name);
    // Rows reuse names such as A.CMD, and one row's .editorconfig with indent_size 3 would change
    // the indent expected by a later row, so each starts from an empty folder.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directory(dir_);
    for (const auto& [name, bytes] : c.files) write_file(name, bytes);
    const Outcome outcome = run(c.args, c.input);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.screen, c.err);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    for (const auto& [name, bytes] : c.after) EXPECT_EQ(file(name), bytes) << name;
  }
}

// write_back makes its new file with mkstemp, which gives mode 0600, and fchmod then copies the
// old mode. The 0640 set here differs from 0600, so a lost fchmod would show.
TEST_F(TaviqFmt, WriteKeepsTheModeAndLeavesNoTemporaryFile) {
  write_file("A.CMD", kRough);
  ASSERT_EQ(chmod((dir_ / "A.CMD").c_str(), 0640), 0);
  const Outcome outcome = run({"--keywords=keep", "-w", "A.CMD"}, "");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(file("A.CMD"), kLaid);
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "A.CMD").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds, leaving the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_)) ++entries;
  // The temporary file is made beside A.CMD, so one left behind would make this 2.
  EXPECT_EQ(entries, 1u);
}

TEST_F(TaviqFmt, WriteFollowsALinkToItsFile) {
  write_file("A.CMD", kRough);
  // The target is relative and resolves against the link's own folder, not the test's working
  // directory.
  std::filesystem::create_symlink("A.CMD", dir_ / "L.CMD");
  EXPECT_EQ(run({"--keywords=keep", "-w", "L.CMD"}, "").exit_code, 0);
  // A rename over the name as given would put a plain file in place of the link; write_back
  // renames over the path from realpath instead.
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "L.CMD"));
  EXPECT_EQ(file("A.CMD"), kLaid);
}

// A file that cannot be read whole (here a folder: open succeeds, read fails) is never
// written.
TEST_F(TaviqFmt, WriteNeverTouchesAFileItCouldNotRead) {
  std::filesystem::create_directory(dir_ / "D.CMD");
  const Outcome outcome = run({"-w", "D.CMD"}, "");
  EXPECT_EQ(outcome.exit_code, 2);
  // The text is that of EISDIR from read(). read_whole returns false on it, and run_file gives 2
  // before anything is formatted.
  EXPECT_EQ(outcome.screen, "taviq-fmt: D.CMD: Is a directory\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "D.CMD"));
}

// Output that cannot be written fails the run, whether the first write fails at the
// last flush (a small script) or while the script is being laid out (a large one).
TEST_F(TaviqFmt, StandardOutputThatCannotBeWrittenFailsTheRun) {
  // kRough is 35 bytes, so the loop stops at 8572 copies, 300020 bytes: far more than stdout
  // buffers, which makes fwrite fail inside Print::put. A single copy stays in the buffer until
  // main's fflush.
  std::string large;
  while (large.size() < 300000) large += kRough;
  for (const std::string& script : {kRough, large}) {
    write_file("A.CMD", script);
    const Outcome outcome = run({"A.CMD"}, "", {1});
    EXPECT_EQ(outcome.exit_code, 2) << script.size();
    // Print::put keeps the first error and main reports it once at the end, so the large script
    // gives the same single line as the small one.
    EXPECT_EQ(outcome.screen, "taviq-fmt: standard output: Bad file descriptor\n") << script.size();
  }
}

TEST_F(TaviqFmt, HelpAndVersion) {
  const Outcome help = run({"--help"}, "");
  EXPECT_EQ(help.exit_code, 0);
  // rfind with position 0 can match at the very start or not at all, so this tests a prefix and
  // leaves the rest of the help free to change.
  EXPECT_EQ(help.out.rfind("Usage: taviq-fmt [OPTION]... [FILE]...\n", 0), 0u);
  const Outcome version = run({"--version"}, "");
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("taviq-fmt ", 0), 0u);
  // getopt_long prints a line of its own for an unknown option, so the exit code is checked and
  // the wording is not.
  EXPECT_EQ(run({"--no-such"}, "").exit_code, 2);
}

}  // namespace
