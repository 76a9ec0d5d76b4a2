// taviq-check: checks scripts with taviq's grammar and checks and reports the
// findings as Unix linters do. Reads host paths as they are ("-" is standard
// input); exit 0 when nothing at or above the severity was found, 1 when something
// was, 2 when a file could not be read or the command line is wrong.
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "checker/report.h"
#include "checker/source_reader.h"
#include "checker/usage.h"
#include "library/version.h"
#include "lsp/checker_link.h"
#include "lsp/language_facts.h"
#include "lsp/server.h"

namespace {

enum class Format { kGcc, kJson, kSarif };

[[noreturn]] void usage_error(const std::string& message) {
  std::fprintf(stderr, "taviq-check: %s\nTry 'taviq-check --help' for more information.\n",
               message.c_str());
  std::exit(2);
}

// The input copied, as it is read, into a temporary file, from which the lines shown
// under findings are read again (standard input cannot be read twice).
class CopiedInput : public checker::ByteInput {
 public:
  CopiedInput(checker::ByteInput& input, int copy) : input_(input), copy_(copy) {}
  long read(std::span<uint8_t> into, std::string* error) override {
    const long got = input_.read(into, error);
    for (long done = 0; got > 0 && done < got;) {
      const ssize_t wrote = ::write(copy_, into.data() + done, static_cast<size_t>(got - done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        *error = std::string("copying the input to a temporary file: ") + std::strerror(errno);
        return -1;
      }
      done += wrote;
    }
    return got;
  }

 private:
  checker::ByteInput& input_;
  int copy_;
};

// A file's findings at or above the severity to the writer, the file begun at the
// first of them.
class FileFindings : public checker::FindingConsumer {
 public:
  FileFindings(checker::ReportWriter& writer, checker::Severity level, const std::string& name,
               checker::LineSource* lines)
      : writer_(writer), level_(level), name_(name), lines_(lines) {}
  void take(const checker::Finding& finding) override {
    if (finding.severity > level_) return;
    begin("");
    found_ = true;
    writer_.take(finding);
  }
  void begin(const std::string& error) {
    if (begun_) return;
    begun_ = true;
    writer_.begin_file(name_, error, lines_);
  }
  [[nodiscard]] bool found() const { return found_; }

 private:
  checker::ReportWriter& writer_;
  checker::Severity level_;
  const std::string& name_;
  checker::LineSource* lines_;
  bool begun_ = false;
  bool found_ = false;
};

struct FileOutcome {
  bool found = false;
  std::string error;  // why it was not checked whole
};

FileOutcome check_file(const std::string& argument, const std::string& name,
                       checker::ReportWriter& writer, checker::Severity level, bool show_source) {
  FileOutcome outcome;
  const bool from_stdin = argument == "-";
  std::FILE* handle = from_stdin ? stdin : std::fopen(argument.c_str(), "rb");
  if (handle == nullptr) {
    outcome.error = std::strerror(errno);
    writer.begin_file(name, outcome.error, nullptr);
    writer.end_file();
    return outcome;
  }
  checker::FileInput file(handle);
  checker::ByteInput* input = &file;
  std::unique_ptr<checker::FileLines> lines;
  std::unique_ptr<CopiedInput> copied;
  std::FILE* copy = nullptr;
  struct stat status {};
  if (show_source) {
    if (::fstat(fileno(handle), &status) == 0 && S_ISREG(status.st_mode)) {
      lines = std::make_unique<checker::FileLines>(fileno(handle));
    } else if ((copy = std::tmpfile()) != nullptr) {
      copied = std::make_unique<CopiedInput>(file, fileno(copy));
      input = copied.get();
      lines = std::make_unique<checker::FileLines>(fileno(copy));
    }
  }
  checker::CheckOptions options;
  options.display_name = from_stdin ? std::string_view("FILE") : std::string_view(argument);
  FileFindings findings(writer, level, name, lines.get());
  outcome.error = checker::check_input(*input, options, findings);
  findings.begin(outcome.error);
  writer.end_file();
  outcome.found = findings.found();
  if (copy != nullptr) std::fclose(copy);
  if (!from_stdin) std::fclose(handle);
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  Format format = Format::kGcc;
  checker::Severity level = checker::Severity::kNote;
  static const option kOptions[] = {
      {"format", required_argument, nullptr, 'f'}, {"severity", required_argument, nullptr, 'S'},
      {"lsp", no_argument, nullptr, 'L'},          {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},      {nullptr, 0, nullptr, 0}};
  opterr = 0;
  for (int choice; (choice = getopt_long(argc, argv, ":f:S:hV", kOptions, nullptr)) != -1;) {
    switch (choice) {
      case 'f':
        if (std::strcmp(optarg, "gcc") == 0) {
          format = Format::kGcc;
        } else if (std::strcmp(optarg, "json") == 0) {
          format = Format::kJson;
        } else if (std::strcmp(optarg, "sarif") == 0) {
          format = Format::kSarif;
        } else {
          usage_error(std::string("unknown format '") + optarg + "' (gcc, json or sarif)");
        }
        break;
      case 'S':
        if (const auto parsed = checker::parse_severity(optarg)) {
          level = *parsed;
        } else {
          usage_error(std::string("unknown severity '") + optarg + "' (error, warning or note)");
        }
        break;
      case 'L':
        // A language server on standard input and output until the client says exit.
        return lsp::run_language_server(STDIN_FILENO, STDOUT_FILENO, lsp::check_with_taviq,
                                        lsp::language_facts());
      case 'h':
        std::fputs(checker::kUsage, stdout);
        return 0;
      case 'V':
        std::printf("%s (%s) %s\n", checker::kToolName, kProjectName, kProjectVersion);
        return 0;
      case ':':
        usage_error(std::string("option '") + argv[optind - 1] + "' needs an argument");
      default:
        usage_error(std::string("unknown option '") + argv[optind - 1] + "'");
    }
  }
  if (optind >= argc) usage_error("no files given (use - for standard input)");

  const bool terminal = isatty(STDERR_FILENO) == 1;
  const char* no_colour = std::getenv("NO_COLOR");
  const checker::GccStyle style{terminal, terminal && (no_colour == nullptr || *no_colour == 0)};
  // The gcc form goes to standard error, in blocks rather than a write a finding.
  static char error_buffer[65536];
  std::setvbuf(stderr, error_buffer, _IOFBF, sizeof error_buffer);
  std::vector<std::string> names;
  for (int i = optind; i < argc; ++i) {
    names.emplace_back(std::strcmp(argv[i], "-") == 0 ? checker::kStdinName : argv[i]);
  }
  checker::FileOut out(format == Format::kGcc ? stderr : stdout);
  const std::unique_ptr<checker::ReportWriter> writer =
      format == Format::kGcc    ? checker::gcc_writer(out, style)
      : format == Format::kJson ? checker::json_writer(out)
                                : checker::sarif_writer(out, names);
  bool trouble = false;
  bool found = false;
  for (int i = optind; i < argc; ++i) {
    const std::string& name = names[static_cast<size_t>(i - optind)];
    const FileOutcome outcome = check_file(argv[i], name, *writer, level, style.show_source);
    found = found || outcome.found;
    if (!outcome.error.empty()) {
      trouble = true;
      std::fprintf(stderr, "taviq-check: %s: %s\n", checker::gcc_file_name(name).c_str(),
                   outcome.error.c_str());
    }
  }
  writer->end_run();
  std::fflush(stderr);
  if (!writer->error().empty()) {
    std::fprintf(stderr, "taviq-check: %s\n", writer->error().c_str());
    std::fflush(stderr);
    return 2;
  }
  if (std::fflush(stdout) != 0) return 2;
  return trouble ? 2 : found ? 1 : 0;
}
