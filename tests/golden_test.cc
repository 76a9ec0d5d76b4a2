// Golden runs: every folder under tests/golden/ is one whole taviq run, found at
// run time, so a new case needs no build change. A case holds `args` (the words
// after the program name), optional `keys` (the keyboard, byte for byte), optional
// `version` (DOS version as AX in hexadecimal, e.g. 0x0A01 for 1.10), the input
// files and what to compare: `console.expected` (standard output, CR LF kept),
// `screen.expected`, `exit.expected`, a `NAME.expected` for each file NAME the run
// must leave and a `NAME.absent` for each file it must not leave. Each of these is
// optional, but a case has at least one. An optional `note` says in one line why an
// expected file holds a value that may surprise; the run never sees it. An optional
// `file_size_limit` (bytes) is the most any file may grow to during the run, as on a
// disc that fills: a write past it fails.
//
// The run happens in a scratch folder /tmp/tvqXXXXXX; its six random characters
// read as XXXXXX in the compared console text. The clock steps one second per
// reading. What the run produced is kept under golden-actual/<case>/ in the build
// tree, named as the expected files, for tests/accept_golden.sh to adopt.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/taviq.h"
#include "library/host_fake.h"

namespace fs = std::filesystem;

namespace {

const fs::path kGoldenDir = TAVIQ_GOLDEN_DIR;
// TAVIQ_ACTUAL_DIR names another folder: the run of the whole binary keeps its files
// apart from the case-by-case runs beside it.
const fs::path kActualDir = std::getenv("TAVIQ_ACTUAL_DIR") != nullptr
                                ? fs::path(std::getenv("TAVIQ_ACTUAL_DIR"))
                                : fs::path(TAVIQ_GOLDEN_ACTUAL_DIR);
constexpr uint32_t kClockStep = 100;  // hundredths of a second per clock reading

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool is_case_control(const std::string& name) {
  return name == "args" || name == "keys" || name == "version" || name == "note" ||
         name == "file_size_limit" || ends_with(name, ".expected") || ends_with(name, ".absent");
}

std::string read_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(kGoldenDir, error)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string test_name(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// Replaces every spelling of the scratch folder's DOS name, in either case, by the
// same text with XXXXXX for its random part; the length stays, so cuts do too.
std::string normalize(std::string text, const std::string& dos_dir) {
  auto lower = [](std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  };
  const std::string wanted = lower(dos_dir);
  const std::string folded = lower(text);
  for (size_t at = folded.find(wanted); at != std::string::npos; at = folded.find(wanted, at + 1)) {
    text.replace(at + dos_dir.size() - 6, 6, "XXXXXX");
  }
  return text;
}

// Shows a byte string one line at a time, with CR and other control bytes visible.
std::string visible(const std::string& line) {
  std::string shown;
  for (const char byte : line) {
    const auto ch = static_cast<unsigned char>(byte);
    if (ch == '\r') {
      shown += "\\r";
    } else if (ch < 32 || ch >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", ch);
      shown += hex;
    } else {
      shown += static_cast<char>(ch);
    }
  }
  return shown;
}

// Empty when equal; otherwise where the texts part, line by line.
std::string first_difference(const std::string& want, const std::string& got) {
  if (want == got) return "";
  std::istringstream want_lines(want);
  std::istringstream got_lines(got);
  std::string a;
  std::string b;
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(want_lines, a));
    const bool more_b = static_cast<bool>(std::getline(got_lines, b));
    if (!more_a && !more_b) return "the texts differ in their last line end";
    if (!more_a || !more_b || a != b) {
      return "line " + std::to_string(line) + "\n  expected: " + (more_a ? visible(a) : "(end)") +
             "\n  actual:   " + (more_b ? visible(b) : "(end)");
    }
  }
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, Run) {
  const fs::path case_dir = kGoldenDir / GetParam();
  char pattern[] = "/tmp/tvqXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path scratch = pattern;
  struct Cleanup {
    fs::path folder;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } cleanup{scratch};
  std::string dos_dir = "C:" + scratch.string();
  std::replace(dos_dir.begin(), dos_dir.end(), '/', '\\');

  std::set<std::string> inputs;
  for (const auto& entry : fs::directory_iterator(case_dir)) {
    const std::string name = entry.path().filename().string();
    if (is_case_control(name)) continue;
    fs::copy(entry.path(), scratch / name, fs::copy_options::recursive);
    inputs.insert(name);
  }

  std::vector<std::string> words = words_of(read_bytes(case_dir / "args"));
  words.insert(words.begin(), "taviq");
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());

  FakeHost fake;
  fake.set_arguments(static_cast<int>(argv.size()), argv.data());
  fake.keys = read_bytes(case_dir / "keys");
  fake.clock_step = kClockStep;
  if (fs::exists(case_dir / "version")) {
    fake.version_ax =
        static_cast<uint16_t>(std::stoul(read_bytes(case_dir / "version"), nullptr, 16));
  }

  const fs::path previous = fs::current_path();
  fs::current_path(scratch);
  int exit_code = 0;
  rlimit file_size{};
  const bool limited = fs::exists(case_dir / "file_size_limit");
  if (limited) {
    // A write past the limit fails with EFBIG instead of raising SIGXFSZ.
    ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &file_size), 0);
    rlimit lower = file_size;
    lower.rlim_cur = std::stoul(read_bytes(case_dir / "file_size_limit"));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lower), 0);
  }
  {
    ScopedHost use(fake);
    exit_code = taviq_main();
  }
  if (limited) {
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &file_size), 0);
  }
  fs::current_path(previous);

  // What the run produced, kept whatever the outcome.
  const fs::path actual = kActualDir / GetParam();
  fs::remove_all(actual);
  fs::create_directories(actual);
  const std::string console = normalize(fake.out, dos_dir);
  const std::string screen = normalize(fake.screen, dos_dir);
  write_bytes(actual / "console.expected", console);
  write_bytes(actual / "exit.expected", std::to_string(exit_code) + "\n");
  if (!screen.empty() || fs::exists(case_dir / "screen.expected")) {
    write_bytes(actual / "screen.expected", screen);
  }
  for (const auto& entry : fs::directory_iterator(scratch)) {
    const std::string name = entry.path().filename().string();
    const bool expected = fs::exists(case_dir / (name + ".expected"));
    if (entry.is_regular_file() && (expected || inputs.count(name) == 0)) {
      fs::copy_file(entry.path(), actual / (name + ".expected"));
    }
  }

  bool same = true;
  auto compare = [&same](const std::string& what, const std::string& want, const std::string& got) {
    const std::string difference = first_difference(want, got);
    if (!difference.empty()) {
      same = false;
      ADD_FAILURE() << what << " differs at " << difference;
    }
  };
  // A case compares what it has expected files for, and must have at least one.
  int checks = 0;
  if (fs::exists(case_dir / "console.expected")) {
    ++checks;
    compare("standard output", read_bytes(case_dir / "console.expected"), console);
  }
  if (fs::exists(case_dir / "screen.expected")) {
    ++checks;
    compare("the screen", read_bytes(case_dir / "screen.expected"), screen);
  }
  if (fs::exists(case_dir / "exit.expected")) {
    ++checks;
    EXPECT_EQ(std::stoi(read_bytes(case_dir / "exit.expected")), exit_code) << "exit code";
  }
  for (const auto& entry : fs::directory_iterator(case_dir)) {
    const std::string name = entry.path().filename().string();
    if (name == "console.expected" || name == "screen.expected" || name == "exit.expected")
      continue;
    if (ends_with(name, ".expected")) {
      ++checks;
      const std::string file = name.substr(0, name.size() - 9);
      if (!fs::exists(scratch / file)) {
        same = false;
        ADD_FAILURE() << file << " was not left by the run";
      } else {
        compare(file, read_bytes(entry.path()), read_bytes(scratch / file));
      }
    } else if (ends_with(name, ".absent")) {
      ++checks;
      const std::string file = name.substr(0, name.size() - 7);
      EXPECT_FALSE(fs::exists(scratch / file)) << file << " should not exist";
    }
  }
  EXPECT_GT(checks, 0) << "the case has no expected files";
  if (!same) {
    std::cout << "actual files kept in " << actual.string() << "; adopt them with "
              << "tests/accept_golden.sh " << GetParam() << "\n";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(case_names()), test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

}  // namespace
