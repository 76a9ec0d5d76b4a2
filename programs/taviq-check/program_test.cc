// Whole-program cases of taviq-check: every folder under tests/check/ is one run of
// the built program in that folder, once for each format it has expectations for.
// A case holds `args` (the words after the program name and the --format option),
// optional `stdin`, optional `env` (NAME=VALUE words set for the run), its scripts,
// `exit.expected`, and for each format F the
// expected standard output `F.out` and standard error `F.err` (a missing one is
// expected empty; a format with neither is not run). What a run gave is kept under
// check-actual/<case>/ in the build tree for tests/check/accept.sh to adopt. The
// installed docs folder, which the build's prefix decides, is compared as @DOCS@.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kCases = fs::path(TAVIQ_SOURCE_DIR) / "tests" / "check";
// TAVIQ_ACTUAL_DIR names another folder: the run of the whole binary keeps its files
// apart from the case-by-case runs beside it.
const fs::path kActual = std::getenv("TAVIQ_ACTUAL_DIR") != nullptr
                             ? fs::path(std::getenv("TAVIQ_ACTUAL_DIR"))
                             : fs::path(TAVIQ_CHECK_ACTUAL_DIR);

std::string read_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string quoted(const std::string& word) {
  std::string text = "'";
  for (char ch : word) text += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return text + "'";
}

struct Outcome {
  std::string out;
  std::string err;
  int exit_code = -1;
};

// Runs the program in the case folder with standard input from `stdin` (or empty)
// and NO_COLOR unset, so nothing but the arguments decides the output.
std::string without_docs_folder(std::string text) {
  const std::string folder = TAVIQ_DOCS_DIR;
  for (size_t at; (at = text.find(folder)) != std::string::npos;) {
    text.replace(at, folder.size(), "@DOCS@");
  }
  return text;
}

std::string trimmed_file(const fs::path& path) {
  std::string text = fs::exists(path) ? read_bytes(path) : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

Outcome run_program(const fs::path& folder, const std::string& arguments, const fs::path& scratch) {
  const fs::path input = fs::exists(folder / "stdin") ? folder / "stdin" : fs::path("/dev/null");
  const std::string command =
      "cd " + quoted(folder.string()) + " && env -u NO_COLOR " + trimmed_file(folder / "env") +
      " " + quoted(TAVIQ_CHECK_PROGRAM) + " " + arguments + " <" + quoted(input.string()) + " >" +
      quoted((scratch / "out").string()) + " 2>" + quoted((scratch / "err").string());
  const int status = std::system(command.c_str());
  Outcome outcome;
  outcome.out = without_docs_folder(read_bytes(scratch / "out"));
  outcome.err = without_docs_folder(read_bytes(scratch / "err"));
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kCases)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string first_difference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string line_a, line_b;
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(a, line_a));
    const bool more_b = static_cast<bool>(std::getline(b, line_b));
    if (!more_a && !more_b) return "the same lines, different bytes";
    if (line_a != line_b || more_a != more_b) {
      return "line " + std::to_string(line) + ": want [" + (more_a ? line_a : "<end>") + "] got [" +
             (more_b ? line_b : "<end>") + "]";
    }
  }
}

class CheckCase : public testing::TestWithParam<std::string> {};

TEST_P(CheckCase, GivesItsExpectedOutput) {
  const fs::path folder = kCases / GetParam();
  const fs::path actual = kActual / GetParam();
  fs::remove_all(actual);
  fs::create_directories(actual);
  const std::string arguments = trimmed_file(folder / "args");
  const std::string want_exit = read_bytes(folder / "exit.expected");
  ASSERT_FALSE(want_exit.empty()) << "a case needs exit.expected";
  int formats = 0;
  for (const char* format : {"gcc", "json", "sarif"}) {
    const fs::path out_file = folder / (std::string(format) + ".out");
    const fs::path err_file = folder / (std::string(format) + ".err");
    if (!fs::exists(out_file) && !fs::exists(err_file)) continue;
    ++formats;
    SCOPED_TRACE(format);
    const Outcome got =
        run_program(folder, std::string("--format=") + format + " " + arguments, actual);
    std::ofstream(actual / (std::string(format) + ".out"), std::ios::binary) << got.out;
    std::ofstream(actual / (std::string(format) + ".err"), std::ios::binary) << got.err;
    std::ofstream(actual / "exit.expected") << got.exit_code << "\n";
    const std::string want_out = read_bytes(out_file);
    const std::string want_err = read_bytes(err_file);
    EXPECT_EQ(got.out, want_out) << "standard output, " << first_difference(want_out, got.out);
    EXPECT_EQ(got.err, want_err) << "standard error, " << first_difference(want_err, got.err);
    EXPECT_EQ(std::to_string(got.exit_code) + "\n", want_exit);
  }
  fs::remove(actual / "out");
  fs::remove(actual / "err");
  EXPECT_GT(formats, 0) << "a case needs at least one F.out or F.err";
}

// The program on a terminal: its output as the terminal shows it, line ends as
// "\n" again. NO_COLOR set to `no_colour` unless it is null, TERM to `term`, and the
// option before the script unless it is null. With `piped`, the script comes
// through a pipe on standard input ("-"), which cannot be read twice.
std::string on_terminal(const fs::path& folder, const char* script, const char* no_colour,
                        const char* term = "xterm", const char* option = nullptr,
                        bool piped = false) {
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    if (no_colour == nullptr) {
      unsetenv("NO_COLOR");
    } else {
      setenv("NO_COLOR", no_colour, 1);
    }
    setenv("TERM", term, 1);
    if (piped) {
      const std::string command =
          "cat " + quoted(script) + " | " + quoted(TAVIQ_CHECK_PROGRAM) + " -";
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    } else if (option != nullptr) {
      execl(TAVIQ_CHECK_PROGRAM, TAVIQ_CHECK_PROGRAM, option, script, static_cast<char*>(nullptr));
    } else {
      execl(TAVIQ_CHECK_PROGRAM, TAVIQ_CHECK_PROGRAM, script, static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  std::string shown;
  std::array<char, 4096> block{};
  for (ssize_t got; (got = read(master, block.data(), block.size())) > 0;) {
    shown.append(block.data(), static_cast<size_t>(got));
  }
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  std::string lines;
  for (char ch : shown) {
    if (ch != '\r') lines += ch;
  }
  return lines;
}

TEST(Terminal, ShowsTheLineAndACaretInColourUnlessNoColor) {
  const fs::path folder = kCases / "variables";
  const std::string plain = on_terminal(folder, "VARS.CMD", "1");
  EXPECT_EQ(plain.substr(0, plain.find('\n', plain.find('^')) + 1),
            "VARS.CMD:1:7: error: variable N100 out of range: numeric variables are N0 to N99 "
            "[TQ401]\n"
            "    1 | N99 = N100 + 1\n"
            "      |       ^~~~\n");
  const std::string coloured = on_terminal(folder, "VARS.CMD", nullptr);
  EXPECT_NE(coloured.find("\x1b[1;31merror:\x1b[0m"), std::string::npos);
  // An empty NO_COLOR counts as unset.
  EXPECT_NE(on_terminal(folder, "VARS.CMD", "").find("\x1b["), std::string::npos);
}

// The lines shown under the findings are read again after the whole file: from the
// file itself, or from the copy kept of a pipe.
TEST(Terminal, ShowsTheLinesOfAPipeToo) {
  const fs::path folder = kCases / "labels";
  const std::string from_file = on_terminal(folder, "LABELS.CMD", "1");
  const std::string from_pipe = on_terminal(folder, "LABELS.CMD", "1", "xterm", nullptr, true);
  ASSERT_NE(from_file.find(" | "), std::string::npos);
  std::string renamed = from_file;
  for (size_t at = 0; (at = renamed.find("LABELS.CMD:", at)) != std::string::npos;) {
    renamed.replace(at, 11, "<stdin>:");
  }
  EXPECT_EQ(from_pipe, renamed);
}

TEST(Terminal, ColourAndCaretSettings) {
  const fs::path folder = kCases / "variables";
  struct Case {
    const char* what;
    const char* no_colour;
    const char* term;
    const char* option;
    bool colour;
    bool caret;
  };
  for (const Case& c : {
           Case{"a terminal", nullptr, "xterm", nullptr, true, true},
           Case{"TERM=dumb: no colour, the caret kept", nullptr, "dumb", nullptr, false, true},
           Case{"NO_COLOR", "1", "xterm", nullptr, false, true},
           Case{"--color=always wins over NO_COLOR", "1", "xterm", "--color=always", true, true},
           Case{"--color=always wins over TERM=dumb", nullptr, "dumb", "--color=always", true,
                true},
           Case{"--color=never", nullptr, "xterm", "--color=never", false, true},
           Case{"--caret=never", nullptr, "xterm", "--caret=never", true, false},
       }) {
    SCOPED_TRACE(c.what);
    const std::string shown = on_terminal(folder, "VARS.CMD", c.no_colour, c.term, c.option);
    EXPECT_EQ(shown.find("\x1b[") != std::string::npos, c.colour);
    EXPECT_EQ(shown.find("    1 | N99 = N100 + 1\n") != std::string::npos, c.caret);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckCase, testing::ValuesIn(case_names()),
                         [](const testing::TestParamInfo<std::string>& param) {
                           return param.param;
                         });

}  // namespace
