// taviq-check in bounded memory: the built program on a generated script of tens of
// MB with findings on every line, in each form, its peak memory read from the
// kernel's account of the child (not timed); and inputs that never end a line.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr long kBoundKiB = 64 * 1024;

struct ChildRun {
  int exit_code = -1;
  long peak_kib = 0;     // the child's peak resident set
  size_t line_ends = 0;  // in what it wrote to the counted stream
  size_t codes = 0;      // "[TQ" or "\"code\"" in it, one per finding
  std::string head;      // its first bytes
};

// Runs the program with standard input from `input`, counting what it writes to
// standard error (gcc) or standard output (json, sarif); the other goes nowhere.
ChildRun run_counted(const std::vector<std::string>& arguments, const char* input,
                     bool count_stderr, const char* marker) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    std::FILE* in = std::freopen(input, "rb", stdin);
    std::FILE* nowhere = std::fopen("/dev/null", "wb");
    if (in == nullptr || nowhere == nullptr) _exit(126);
    dup2(pipe_ends[1], count_stderr ? STDERR_FILENO : STDOUT_FILENO);
    dup2(fileno(nowhere), count_stderr ? STDOUT_FILENO : STDERR_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    std::vector<char*> argv{const_cast<char*>(TAVIQ_CHECK_PROGRAM)};
    for (const std::string& word : arguments) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execv(TAVIQ_CHECK_PROGRAM, argv.data());
    _exit(127);
  }
  close(pipe_ends[1]);
  ChildRun run;
  const std::string wanted = marker;
  std::string carry;
  char block[65536];
  for (ssize_t got; (got = read(pipe_ends[0], block, sizeof block)) > 0;) {
    if (run.head.size() < 200)
      run.head.append(block, std::min<size_t>(200, static_cast<size_t>(got)));
    std::string text = carry + std::string(block, static_cast<size_t>(got));
    for (size_t at = 0; (at = text.find(wanted, at)) != std::string::npos; at += wanted.size()) {
      ++run.codes;
    }
    for (char ch : std::string(block, static_cast<size_t>(got))) run.line_ends += ch == '\n';
    carry = text.substr(text.size() - std::min(text.size(), wanted.size() - 1));
  }
  close(pipe_ends[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peak_kib = usage.ru_maxrss;
  return run;
}

class BigScript : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = fs::temp_directory_path() / ("tvqcheckmem" + std::to_string(getpid()));
    fs::create_directories(folder_);
    script_ = (folder_ / "BIG.CMD").string();
    std::ofstream out(script_, std::ios::binary);
    // Every line a finding: a variable out of range, then a call of a label no line
    // defines (its finding waits for the end of the file); 80 bytes.
    const std::string pair =
        "S1 = S30                                \r\n"
        "GOSUB NOWHERE                           \r\n";
    for (size_t i = 0; i < kPairs; ++i) out << pair;
  }
  static void TearDownTestSuite() { fs::remove_all(folder_); }

  // Tens of MB in the normal build; less under the sanitizers, which only look for
  // faults here (their own bookkeeping has no such bound).
  static constexpr size_t kPairs = kSanitized ? 25'000 : 250'000;  // 20 MB
  static fs::path folder_;
  static std::string script_;
};

fs::path BigScript::folder_;
std::string BigScript::script_;

TEST_F(BigScript, EveryFormStaysUnder64MB) {
  struct Case {
    const char* format;
    bool on_stderr;
    const char* marker;
  };
  for (const Case& c : {Case{"gcc", true, "[TQ"}, Case{"json", false, "\"code\""},
                        Case{"sarif", false, "\"ruleId\""}}) {
    SCOPED_TRACE(c.format);
    const ChildRun run = run_counted({std::string("--format=") + c.format, script_}, "/dev/null",
                                     c.on_stderr, c.marker);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.codes, 2 * kPairs) << run.head;  // not one finding lost
    std::printf("%s: %zu findings, peak %ld KiB\n", c.format, run.codes, run.peak_kib);
    if (!kSanitized) {
      EXPECT_LT(run.peak_kib, kBoundKiB);
    }
  }
}

TEST_F(BigScript, StandardInputTooStaysUnder64MB) {
  const ChildRun run = run_counted({"-"}, script_.c_str(), true, "[TQ");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.codes, 2 * kPairs);
  if (!kSanitized) {
    EXPECT_LT(run.peak_kib, kBoundKiB);
  }
}

// No line end in 1 MiB: refused at the limit, in bounded memory, however much more
// would come.
TEST(EndlessInput, IsRefusedAtTheLineLimit) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    const char* input;
    const char* message;
  };
  const Case cases[] = {
      {"a device",
       {"/dev/zero"},
       "/dev/null",
       "taviq-check: /dev/zero: line 1 is longer than 1048576 bytes: not a script\n"},
      {"standard input",
       {"-"},
       "/dev/zero",
       "taviq-check: <stdin>: line 1 is longer than 1048576 bytes: not a script\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChildRun run = run_counted(c.arguments, c.input, true, "taviq-check:");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.head, c.message);
    if (!kSanitized) {
      EXPECT_LT(run.peak_kib, kBoundKiB);
    }
  }
}

}  // namespace
