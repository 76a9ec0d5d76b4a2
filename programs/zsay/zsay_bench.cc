// zsay beside espeak-ng on the same text: phonemes only (zsay -x against
// espeak-ng -q -x, run in turn RUNS times, medians; zsay's text ten times over, so
// that its start counts little, espeak-ng's once, which takes it long enough)
// in words per second, a WAV file of the whole text (zsay -w against
// espeak-ng -w) in seconds, the time from the start to the first sample written
// for a one-word text, and the time to the first byte of the WAV on standard output
// (--stdout) for the whole text. Prints the figures; checks nothing.
//
//   zsay_bench ZSAY TEXT_FILE [RUNS]
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kEspeak[] = "espeak-ng";
constexpr off_t kWavHeaderBytes = 44;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Starts a program with standard output to out_path (or /dev/null) and standard
// input and error from and to /dev/null.
pid_t start(const std::vector<std::string>& argv, const std::string& out_path = "/dev/null") {
  const pid_t child = ::fork();
  if (child == 0) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    const int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(null_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(null_fd, 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
      args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  return child;
}

bool finished(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Wall time of one whole run; negative when the program failed.
double run_seconds(const std::vector<std::string>& argv, const std::string& out = "/dev/null") {
  const Clock::time_point begin = Clock::now();
  const pid_t child = start(argv, out);
  const bool ok = finished(child);
  const double elapsed = seconds_since(begin);
  return ok ? elapsed : -1.0;
}

off_t file_size(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// The time until the WAV file holds its first sample (more than its header).
double first_sample_seconds(const std::vector<std::string>& argv, const std::string& wav) {
  ::unlink(wav.c_str());
  const Clock::time_point begin = Clock::now();
  const pid_t child = start(argv);
  double when = -1.0;
  for (;;) {
    if (file_size(wav) > kWavHeaderBytes) {
      when = seconds_since(begin);
      break;
    }
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      when = file_size(wav) > kWavHeaderBytes ? seconds_since(begin) : -1.0;
      return when;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  finished(child);
  return when;
}

// The time until the first byte of a WAV written to standard output (a pipe) arrives;
// the program is then stopped. Negative when none came.
double first_stdout_byte_seconds(const std::vector<std::string>& argv) {
  int fds[2];
  if (::pipe(fds) != 0) return -1.0;
  const Clock::time_point begin = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, 0);
    ::dup2(fds[1], 1);
    ::dup2(null_fd, 2);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  ::close(fds[1]);
  char byte = 0;
  const double when = ::read(fds[0], &byte, 1) == 1 ? seconds_since(begin) : -1.0;
  ::kill(child, SIGTERM);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return when;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1.0 : values[values.size() / 2];
}

size_t count_words(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  size_t words = 0;
  std::string word;
  while (in >> word) {
    ++words;
  }
  return words;
}

// The machine's load averages, as /proc/loadavg gives them.
std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

void row(const char* what, double ours, double theirs, const char* unit) {
  std::printf("%-34s %12.3f %12.3f %s   zsay/espeak-ng %.3f\n", what, ours, theirs, unit,
              theirs > 0 ? ours / theirs : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zsay_bench ZSAY TEXT_FILE [RUNS]\n");
    return 2;
  }
  const std::string zsay = argv[1];
  const std::string text = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const size_t words = count_words(text);
  char folder_pattern[] = "/tmp/zsay-bench-XXXXXX";
  if (::mkdtemp(folder_pattern) == nullptr) {
    std::perror("zsay_bench: mkdtemp");
    return 1;
  }
  const std::string folder = folder_pattern;
  const std::string ours_wav = folder + "/zsay.wav";
  const std::string theirs_wav = folder + "/espeak.wav";
  std::printf("text: %s, %zu words; %d runs of the one-word text\n\n", text.c_str(), words, runs);
  std::printf("%-34s %12s %12s\n", "", "zsay", "espeak-ng");

  std::printf("load average at the start: %s\n", load_average().c_str());
  // The phonemes of a text ten times as long, so that starting a program counts little.
  constexpr int kTimesOver = 10;
  const std::string long_text = folder + "/text.txt";
  {
    std::ifstream in(text, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    std::ofstream out(long_text, std::ios::binary);
    for (int i = 0; i < kTimesOver; ++i) {
      out << whole.str();
    }
  }
  std::vector<double> ours_runs;
  std::vector<double> theirs_runs;
  for (int i = 0; i < runs; ++i) {
    ours_runs.push_back(run_seconds({zsay, "-x", "-f", long_text}));
    theirs_runs.push_back(run_seconds({kEspeak, "-q", "-x", "-f", text}));
  }
  ::unlink(long_text.c_str());
  const double ours_x = median(ours_runs);
  const double theirs_x = median(theirs_runs);
  const auto word_count = static_cast<double>(words);
  row("phonemes only (-x), words/s", ours_x > 0 ? word_count * kTimesOver / ours_x : 0,
      theirs_x > 0 ? word_count / theirs_x : 0, "");
  row("phonemes only (-x), seconds (10x / 1x)", ours_x, theirs_x, "s");

  const double ours_w = run_seconds({zsay, "-w", ours_wav, "-f", text});
  const off_t ours_bytes = file_size(ours_wav);
  ::unlink(ours_wav.c_str());
  const double theirs_w = run_seconds({kEspeak, "-w", theirs_wav, "-f", text});
  const off_t theirs_bytes = file_size(theirs_wav);
  ::unlink(theirs_wav.c_str());
  row("whole text to a WAV (-w), seconds", ours_w, theirs_w, "s");
  // 16-bit mono at 22050 Hz.
  row("  its sound, minutes", static_cast<double>(ours_bytes - kWavHeaderBytes) / 44100 / 60,
      static_cast<double>(theirs_bytes - kWavHeaderBytes) / 44100 / 60, "min");

  std::vector<double> ours_first;
  std::vector<double> theirs_first;
  for (int i = 0; i < runs; ++i) {
    ours_first.push_back(first_sample_seconds({zsay, "-w", ours_wav, "Hello"}, ours_wav));
    theirs_first.push_back(first_sample_seconds({kEspeak, "-w", theirs_wav, "Hello"}, theirs_wav));
  }
  row("first sample, one word (median), ms", median(ours_first) * 1000, median(theirs_first) * 1000,
      "ms");
  std::vector<double> ours_stream;
  std::vector<double> theirs_stream;
  for (int i = 0; i < runs; ++i) {
    ours_stream.push_back(first_stdout_byte_seconds({zsay, "--stdout", "-f", text}));
    theirs_stream.push_back(first_stdout_byte_seconds({kEspeak, "--stdout", "-f", text}));
  }
  row("first --stdout byte (median), ms", median(ours_stream) * 1000, median(theirs_stream) * 1000,
      "ms");
  ::unlink(ours_wav.c_str());
  ::unlink(theirs_wav.c_str());
  ::rmdir(folder.c_str());
  std::printf("load average at the end: %s\n", load_average().c_str());
  return 0;
}
