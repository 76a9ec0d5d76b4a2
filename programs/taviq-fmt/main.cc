// taviq-fmt: lays scripts out in the canonical layout of the formatter core, printing
// them, writing them back (-w), showing a unified diff (-d) or listing those that
// would change (--check). Reading, writing and the diff are this file's; the layout
// is formatter/'s.
#include <fcntl.h>
#include <getopt.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/editorconfig_indent.h"
#include "formatter/script_format.h"
#include "library/version.h"

extern char** environ;

namespace {

constexpr int kExitClean = 0;
constexpr int kExitWouldChange = 1;
constexpr int kExitTrouble = 2;

constexpr const char* kUsage =
    "Usage: taviq-fmt [OPTION]... [FILE]...\n"
    "Print each script FILE (standard input with - or no FILE) in the canonical layout.\n"
    "\n"
    "  -w, --write           write the layout back into each FILE\n"
    "  -d, --diff            print a unified diff of each FILE against its layout\n"
    "      --check           list the files whose layout differs; exit 1 if any\n"
    "      --indent=N        indent blocks by N blanks (default 4, or the file's\n"
    "                        .editorconfig indent_size)\n"
    "      --keywords=STYLE  full (MESSAGE), short (MESS) or keep (as written)\n"
    "  -h, --help            show this help and exit\n"
    "      --version         show the version and exit\n"
    "\n"
    "Lines with syntax errors are left exactly as written. Exit status: 0, 1 with\n"
    "--check when a file would change, 2 when a file could not be read or written or\n"
    "an option is wrong.\n";

enum class Mode { kPrint, kWrite, kDiff, kCheck };

struct Settings {
  Mode mode = Mode::kPrint;
  int indent = -1;  // -1: from .editorconfig, else 4
  formatter::KeywordStyle keywords = formatter::KeywordStyle::kFull;
};

// Names each line left as written on standard error; what becomes of the text is the
// mode's.
struct NoteSink : formatter::FormatSink {
  std::string name;
  void kept(uint32_t line, formatter::LineOutcome outcome) override {
    const char* why = "";
    const char* severity = "note";
    switch (outcome) {
      case formatter::LineOutcome::kSyntaxError:
        why = "syntax error: line left as written";
        severity = "warning";
        break;
      case formatter::LineOutcome::kTooLong:
        why = "read as more than one line (over 256 characters or a NUL): left as written";
        break;
      case formatter::LineOutcome::kKeptAsWritten:
        why = "no layout keeps this line's meaning: left as written";
        break;
      case formatter::LineOutcome::kFormatted:
        return;
    }
    std::fprintf(stderr, "%s:%u:1: %s: %s\n", name.c_str(), line, severity, why);
  }
};

// The text kept whole, for -w and -d.
struct Collect : NoteSink {
  std::string text;
  void put(std::span<const uint8_t> bytes) override {
    text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
};

// The text printed block by block as it is made.
// The error of the first write to standard output that failed, 0 for none.
int stdout_error = 0;

struct Print : NoteSink {
  void put(std::span<const uint8_t> bytes) override {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() && stdout_error == 0) {
      stdout_error = errno != 0 ? errno : EIO;
    }
  }
};

// The text compared block by block with the file as it was, for --check.
struct Compare : NoteSink {
  std::string_view before;
  size_t at = 0;
  bool differs = false;
  void put(std::span<const uint8_t> bytes) override {
    if (differs || bytes.empty()) return;
    differs = bytes.size() > before.size() - at ||
              std::memcmp(bytes.data(), before.data() + at, bytes.size()) != 0;
    at += differs ? 0 : bytes.size();
  }
  bool changed() const { return differs || at != before.size(); }
};

// A file's bytes as read, in room mapped with its pages made at once (not cleared and
// then faulted in one by one as the read fills them).
class Bytes {
 public:
  Bytes() = default;
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;
  ~Bytes() {
    if (data_ != nullptr) munmap(data_, capacity_);
  }
  char* data() const { return data_; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  std::string_view view() const { return {data_, size_}; }
  void grow_by(size_t n) { size_ += n; }
  // False when the room could not be made.
  bool reserve(size_t wanted) {
    if (wanted <= capacity_) return true;
    void* const room = mmap(nullptr, wanted, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (room == MAP_FAILED) return false;
    if (size_ > 0) std::memcpy(room, data_, size_);
    if (data_ != nullptr) munmap(data_, capacity_);
    data_ = static_cast<char*>(room);
    capacity_ = wanted;
    return true;
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Reads a whole file (or standard input for "-"). False, with a message, when any read
// failed: the caller must then neither format nor write it.
bool read_whole(const std::string& name, Bytes* bytes) {
  const bool standard_input = name == "-";
  const int fd = standard_input ? 0 : open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "taviq-fmt: %s: %s\n", name.c_str(), std::strerror(errno));
    return false;
  }
  // A regular file's size is known, so room for it whole and one more byte, which sees
  // its end; anything else, or a file that grew, in room that doubles from 64 KiB.
  constexpr size_t kBlock = size_t{1} << 16;
  struct stat st {};
  const size_t expected = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0
                              ? static_cast<size_t>(st.st_size)
                              : 0;
  bool ok = true;
  for (;;) {
    if (bytes->size() == bytes->capacity() &&
        !bytes->reserve(bytes->capacity() == 0 ? (expected > 0 ? expected + 1 : kBlock)
                                               : 2 * bytes->capacity())) {
      std::fprintf(stderr, "taviq-fmt: %s: %s\n", name.c_str(), std::strerror(ENOMEM));
      ok = false;
      break;
    }
    const ssize_t n = read(fd, bytes->data() + bytes->size(), bytes->capacity() - bytes->size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "taviq-fmt: %s: %s\n", name.c_str(), std::strerror(errno));
      ok = false;
      break;
    }
    bytes->grow_by(static_cast<size_t>(n));
  }
  if (!standard_input) close(fd);
  return ok;
}

bool write_all(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Replaces the file by the new text atomically: a new file beside it with its mode,
// written whole and synced, renamed over it. A link is followed to the file it names.
bool write_back(const std::string& name, const std::string& text) {
  char resolved[PATH_MAX];
  if (realpath(name.c_str(), resolved) == nullptr) {
    std::fprintf(stderr, "taviq-fmt: %s: %s\n", name.c_str(), std::strerror(errno));
    return false;
  }
  struct stat st {};
  if (stat(resolved, &st) != 0) {
    std::fprintf(stderr, "taviq-fmt: %s: %s\n", name.c_str(), std::strerror(errno));
    return false;
  }
  std::string temp = std::string(resolved) + ".taviq-fmt.XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    std::fprintf(stderr, "taviq-fmt: %s: %s\n", name.c_str(), std::strerror(errno));
    return false;
  }
  const bool ok = fchmod(fd, st.st_mode & 07777) == 0 && write_all(fd, text) && fsync(fd) == 0;
  const int saved = errno;
  if (close(fd) != 0 || !ok || rename(temp.c_str(), resolved) != 0) {
    std::fprintf(stderr, "taviq-fmt: %s: %s\n", name.c_str(), std::strerror(ok ? errno : saved));
    unlink(temp.c_str());
    return false;
  }
  return true;
}

// A unified diff of the file against its layout, by the distribution's diff, handed the
// names as arguments (never through a shell). The two texts are written to private
// temporary files, so standard input and any file name work alike.
bool print_diff(const std::string& name, std::string_view before, std::string_view after) {
  char old_name[] = "/tmp/taviq-fmt-a.XXXXXX";
  char new_name[] = "/tmp/taviq-fmt-b.XXXXXX";
  const int old_fd = mkstemp(old_name);
  const int new_fd = old_fd < 0 ? -1 : mkstemp(new_name);
  bool ok = old_fd >= 0 && new_fd >= 0 && write_all(old_fd, before) && write_all(new_fd, after);
  if (old_fd >= 0) close(old_fd);
  if (new_fd >= 0) close(new_fd);
  if (ok) {
    std::fflush(stdout);
    const std::string label_old = name + ".orig";
    std::vector<const char*> argv = {"diff",       "-u", "--label", label_old.c_str(), "--label",
                                     name.c_str(), "--", old_name,  new_name,          nullptr};
    pid_t child = 0;
    ok = posix_spawnp(&child, "diff", nullptr, nullptr, const_cast<char* const*>(argv.data()),
                      environ) == 0;
    int status = 0;
    ok = ok && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) <= 1;
  }
  if (!ok) std::fprintf(stderr, "taviq-fmt: %s: the diff could not be made\n", name.c_str());
  if (old_fd >= 0) unlink(old_name);
  if (new_fd >= 0) unlink(new_name);
  return ok;
}

// Formats one file as the mode says; gives the exit status it calls for.
int run_file(const std::string& name, const Settings& settings) {
  Bytes read;
  if (!read_whole(name, &read)) return kExitTrouble;
  const std::string_view before = read.view();
  formatter::FormatOptions options;
  options.keywords = settings.keywords;
  const int indent = settings.indent >= 0 ? settings.indent : formatter::editorconfig_indent(name);
  options.indent = static_cast<uint8_t>(indent >= 0 ? indent : 4);
  const std::string shown = name == "-" ? "<stdin>" : name;
  const std::span<const uint8_t> text(reinterpret_cast<const uint8_t*>(before.data()),
                                      before.size());
  formatter::ScriptReport report;
  const auto note_lf = [&] {
    if (report.lf_converted) {
      std::fprintf(stderr, "%s: note: LF line ends converted to CR LF\n", shown.c_str());
    }
  };
  if (settings.mode == Mode::kPrint) {
    Print sink;
    sink.name = shown;
    formatter::format_script(text, options, sink, &report);
    note_lf();
    return kExitClean;
  }
  if (settings.mode == Mode::kCheck) {
    Compare sink;
    sink.name = shown;
    sink.before = before;
    formatter::format_script(text, options, sink, &report);
    note_lf();
    if (!sink.changed()) return kExitClean;
    std::printf("%s\n", shown.c_str());
    return kExitWouldChange;
  }
  Collect sink;
  sink.name = shown;
  sink.text.reserve(before.size() + before.size() / 4 + 64);  // room for CR LF and indents
  formatter::format_script(text, options, sink, &report);
  note_lf();
  if (settings.mode == Mode::kDiff) {
    if (sink.text != before && !print_diff(shown, before, sink.text)) return kExitTrouble;
    return kExitClean;
  }
  if (name == "-") {
    std::fprintf(stderr, "taviq-fmt: -w cannot write standard input back\n");
    return kExitTrouble;
  }
  if (sink.text != before && !write_back(name, sink.text)) return kExitTrouble;
  return kExitClean;
}

bool parse_indent(const char* text, int* indent) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || n < 0 || n > formatter::kMaxIndent) return false;
  *indent = static_cast<int>(n);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  enum : int { kCheckOption = 256, kIndentOption, kKeywordsOption, kVersionOption };
  static const option kOptions[] = {
      {"write", no_argument, nullptr, 'w'},
      {"diff", no_argument, nullptr, 'd'},
      {"check", no_argument, nullptr, kCheckOption},
      {"indent", required_argument, nullptr, kIndentOption},
      {"keywords", required_argument, nullptr, kKeywordsOption},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, kVersionOption},
      {nullptr, 0, nullptr, 0},
  };
  Settings settings;
  int modes = 0;
  for (int opt; (opt = getopt_long(argc, argv, "wdh", kOptions, nullptr)) != -1;) {
    switch (opt) {
      case 'w':
        settings.mode = Mode::kWrite;
        ++modes;
        break;
      case 'd':
        settings.mode = Mode::kDiff;
        ++modes;
        break;
      case kCheckOption:
        settings.mode = Mode::kCheck;
        ++modes;
        break;
      case kIndentOption:
        if (!parse_indent(optarg, &settings.indent)) {
          std::fprintf(stderr, "taviq-fmt: --indent takes a number from 0 to %d\n",
                       formatter::kMaxIndent);
          return kExitTrouble;
        }
        break;
      case kKeywordsOption:
        if (std::strcmp(optarg, "full") == 0) {
          settings.keywords = formatter::KeywordStyle::kFull;
        } else if (std::strcmp(optarg, "short") == 0) {
          settings.keywords = formatter::KeywordStyle::kShort;
        } else if (std::strcmp(optarg, "keep") == 0) {
          settings.keywords = formatter::KeywordStyle::kKeep;
        } else {
          std::fprintf(stderr, "taviq-fmt: --keywords is full, short or keep\n");
          return kExitTrouble;
        }
        break;
      case 'h':
        std::fputs(kUsage, stdout);
        return kExitClean;
      case kVersionOption:
        std::printf("taviq-fmt (%s) %s\n", kProjectName, kProjectVersion);
        return kExitClean;
      default:
        std::fprintf(stderr, "Try 'taviq-fmt --help' for more information.\n");
        return kExitTrouble;
    }
  }
  if (modes > 1) {
    std::fprintf(stderr, "taviq-fmt: -w, -d and --check exclude each other\n");
    return kExitTrouble;
  }
  std::vector<std::string> files(argv + optind, argv + argc);
  if (files.empty()) files.emplace_back("-");
  int status = kExitClean;
  for (const std::string& name : files) {
    const int file_status = run_file(name, settings);
    if (file_status > status) status = file_status;
  }
  // A write to standard output that failed, early or at the last flush, fails the run.
  if (std::fflush(stdout) != 0 && stdout_error == 0) stdout_error = errno != 0 ? errno : EIO;
  if (stdout_error == 0 && std::ferror(stdout) != 0) stdout_error = EIO;
  if (stdout_error != 0) {
    std::fprintf(stderr, "taviq-fmt: standard output: %s\n", std::strerror(stdout_error));
    status = kExitTrouble;
  }
  return status;
}
