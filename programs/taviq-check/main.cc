// taviq-check: checks scripts with taviq's grammar and checks and reports the
// findings as Unix linters do. Reads host paths as they are ("-" is standard
// input); exit 0 when nothing at or above the severity was found, 1 when something
// was, 2 when a file could not be read or the command line is wrong.
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "checker/codes.h"
#include "checker/config_file.h"
#include "checker/explain.h"
#include "checker/report.h"
#include "checker/source_reader.h"
#include "checker/usage.h"
#include "library/version.h"
#include "lsp/checker_link.h"
#include "lsp/language_facts.h"
#include "lsp/server.h"

namespace {

// Turns the command line into one filter per file, streams each file through checker::check_input
// into one shared report writer, and folds the results into the exit status. main takes the
// options first, then every file's configuration, and only then makes the writer, so a wrong
// option or configuration stops the run before any report. For each file, check_file may put
// CopiedInput between the file and the checker, and puts FileFindings between the checker and the
// writer. The writer gets begin_file, the findings and end_file for each file in turn, then one
// end_run.
enum class Format { kGcc, kJson, kSarif };
// Because it never returns, parse_when can end without a return value, and main can use a parsed
// option right after the test that calls this.
[[noreturn]] void usage_error(const std::string& message) {
  std::fprintf(stderr, "taviq-check: %s\nTry 'taviq-check --help' for more information.\n",
               message.c_str());
  std::exit(2);
}

// The input copied, as it is read, into a temporary file, from which the lines shown
// under findings are read again (standard input cannot be read twice).
class CopiedInput : public checker::ByteInput {
 public:
  // Holds only a reference and a descriptor and closes neither, so the caller must keep both open
  // for as long as it reads.
  CopiedInput(checker::ByteInput& input, int copy) : input_(input), copy_(copy) {}
  // Hands on the wrapped input's result only once all its bytes are in the copy. An end of input
  // or an error from below skips the loop and passes through unchanged.
  long read(std::span<uint8_t> into, std::string* error) override {
    const long got = input_.read(into, error);
    // A write may take only part of the block: with 4096 bytes read and 1000 written, the next
    // round writes the remaining 3096 from offset 1000.
    for (long done = 0; got > 0 && done < got;) {
      const ssize_t wrote = ::write(copy_, into.data() + done, static_cast<size_t>(got - done));
      // A signal that interrupts the write is no failure, so the same bytes are tried again.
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

// What the command line and the configuration file let through: findings at or
// above the severity whose code is not excluded (bit i for code i).
struct Filter {
  // The mildest level and an empty mask: by default nothing is filtered out.
  checker::Severity level = checker::Severity::kNote;
  uint32_t excluded = 0;
};

// A file's findings that pass the filter to the writer, the file begun at the first
// of them.
class FileFindings : public checker::FindingConsumer {
 public:
  // The name is kept by reference and the line source as a plain pointer, so both must outlive
  // this object. The line source may be null, when no source lines are to be shown.
  FileFindings(checker::ReportWriter& writer, Filter filter, const std::string& name,
               checker::LineSource* lines)
      : writer_(writer), filter_(filter), name_(name), lines_(lines) {}
  void take(const checker::Finding& finding) override {
    // Severity values grow as findings get milder, so a greater value is dropped: at level
    // warning, notes go and errors stay. In the mask, 4 (binary 100) drops the code whose value is
    // 2.
    if (finding.severity > filter_.level ||
        ((filter_.excluded >> static_cast<uint32_t>(finding.code)) & 1u) != 0) {
      return;
    }
    begin("");
    found_ = true;
    writer_.take(finding);
  }
  // Only the first call reaches the writer. Once a finding has begun the file, an error that comes
  // later is not passed on here; check_file still returns it, and main prints it.
  void begin(const std::string& error) {
    if (begun_) return;
    begun_ = true;
    writer_.begin_file(name_, error, lines_);
  }
  [[nodiscard]] bool found() const { return found_; }

 private:
  checker::ReportWriter& writer_;
  Filter filter_;
  const std::string& name_;
  checker::LineSource* lines_;
  bool begun_ = false;
  bool found_ = false;
};

enum class When { kAuto, kAlways, kNever };

// The option name serves the message alone, so a bad word after --colour is reported under
// --color.
When parse_when(const char* option, const char* word) {
  if (std::strcmp(word, "auto") == 0) return When::kAuto;
  if (std::strcmp(word, "always") == 0) return When::kAlways;
  if (std::strcmp(word, "never") == 0) return When::kNever;
  usage_error(std::string("unknown ") + option + " '" + word + "' (auto, always or never)");
}

// Replaces every occurrence: the name "docs" stands for "{docs}" in the text. The value must not
// hold the placeholder itself, because each search starts again from the front.
std::string filled(const char* text, const std::string& name, const std::string& value) {
  std::string out = text;
  const std::string placeholder = "{" + name + "}";
  for (size_t at; (at = out.find(placeholder)) != std::string::npos;) {
    out.replace(at, placeholder.size(), value);
  }
  return out;
}

// The absolute folder a file's configuration is looked for from: the file's own,
// the current one for standard input.
std::string config_folder(const std::string& argument) {
  char here[PATH_MAX];
  std::string folder = getcwd(here, sizeof here) != nullptr ? here : ".";
  if (argument == "-") return folder;
  const size_t slash = argument.find_last_of('/');
  if (slash == std::string::npos) return folder;
  // A slash in first place keeps "/" rather than an empty part, on which front() would be
  // undefined. With /work as the current folder, "/A.CMD" gives "/", "sub/A.CMD" gives "/work/sub"
  // and "A.CMD" gives "/work".
  const std::string part = slash == 0 ? "/" : argument.substr(0, slash);
  return part.front() == '/' ? part : folder + "/" + part;
}

// The bytes of a configuration file (at most kMaxConfigBytes), or false with why not.
constexpr size_t kMaxConfigBytes = 65536;

// Appends to the text, so the caller passes an empty string.
bool read_config(const std::string& path, std::string* text, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  char block[4096];
  size_t got = 0;
  // Stops soon after the limit is passed, so a huge file costs little memory. A file of exactly
  // 65536 bytes is accepted; one byte more makes the size test below fail.
  while ((got = std::fread(block, 1, sizeof block, file)) > 0 && text->size() <= kMaxConfigBytes) {
    text->append(block, got);
  }
  // fread gives 0 both at the end and on an error, so the stream has to be asked, and before it is
  // closed.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    *error = "read error";
    return false;
  }
  if (text->size() > kMaxConfigBytes) {
    *error = "longer than 64 KiB";
    return false;
  }
  return true;
}

// The configuration of the file's folder, each file read once; exits 2 (trouble)
// for one that is wrong.
const checker::Config& config_for(const std::string& argument) {
  // Keyed by the configuration's path, so scripts in different folders that share one do not read
  // it again. Map entries stay in place as others are added, which keeps the returned references
  // valid.
  static std::map<std::string, checker::Config> read;
  static const checker::Config kNone;
  const std::string path = checker::find_config(config_folder(argument));
  if (path.empty()) return kNone;
  // Named from the current folder when it is below it, as the scripts are.
  char here[PATH_MAX];
  // The slash at the end makes the match stop at a folder boundary: "/work/" is cut from
  // "/work/sub/x" but not from "/work2/x".
  const std::string cwd = getcwd(here, sizeof here) != nullptr ? std::string(here) + "/" : "";
  const std::string shown =
      !cwd.empty() && path.compare(0, cwd.size(), cwd) == 0 ? path.substr(cwd.size()) : path;
  const auto known = read.find(path);
  if (known != read.end()) return known->second;
  std::string text;
  std::string error;
  if (!read_config(path, &text, &error)) {
    std::fprintf(stderr, "taviq-check: %s: %s\n", shown.c_str(), error.c_str());
    std::exit(2);
  }
  checker::Config config;
  if (!checker::parse_config(text, &config, &error)) {
    std::fprintf(stderr, "taviq-check: %s:%s\n", shown.c_str(), error.c_str());
    std::exit(2);
  }
  return read.emplace(path, config).first->second;
}

// Both can be set at once, when findings were reported before the check broke off.
struct FileOutcome {
  bool found = false;
  std::string error;  // why it was not checked whole
};

FileOutcome check_file(const std::string& argument, const std::string& name,
                       checker::ReportWriter& writer, Filter filter, bool show_source) {
  FileOutcome outcome;
  const bool from_stdin = argument == "-";
  std::FILE* handle = from_stdin ? stdin : std::fopen(argument.c_str(), "rb");
  // A file that cannot be opened still gets its begin and end in the report, with the reason, and
  // the run goes on.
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
    // A regular file can be read a second time, even as redirected standard input; a pipe,
    // terminal or device needs the copy. If no temporary file can be made, the check goes on
    // without source lines.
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
  FileFindings findings(writer, filter, name, lines.get());
  outcome.error = checker::check_input(*input, options, findings);
  // Begins a file that had no findings, so that end_file has its beginning in every case, and
  // hands over the error if there was one.
  findings.begin(outcome.error);
  writer.end_file();
  outcome.found = findings.found();
  // The line source reads from these handles, so they are closed only after end_file, when the
  // writer is done with the file.
  if (copy != nullptr) std::fclose(copy);
  if (!from_stdin) std::fclose(handle);
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  Format format = Format::kGcc;
  // Left empty when the option is absent, so that the configuration file can supply the value
  // later.
  std::optional<checker::Severity> level;
  std::optional<uint32_t> excluded;
  When caret = When::kAuto;
  When colour = When::kAuto;
  // C, K, X and L are not in the short option string below, so these options have only their long
  // forms.
  static const option kOptions[] = {{"format", required_argument, nullptr, 'f'},
                                    {"severity", required_argument, nullptr, 'S'},
                                    {"exclude", required_argument, nullptr, 'e'},
                                    {"caret", required_argument, nullptr, 'C'},
                                    {"color", required_argument, nullptr, 'K'},
                                    {"colour", required_argument, nullptr, 'K'},
                                    {"explain", required_argument, nullptr, 'X'},
                                    {"lsp", no_argument, nullptr, 'L'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {"version", no_argument, nullptr, 'V'},
                                    {nullptr, 0, nullptr, 0}};
  // Silences getopt's own messages. The colon at the front of the short option string makes a
  // missing argument come back as ':' instead of '?', so each gets its own message.
  opterr = 0;
  for (int choice; (choice = getopt_long(argc, argv, ":f:S:e:hV", kOptions, nullptr)) != -1;) {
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
      case 'e': {
        std::string unknown;
        const std::optional<uint32_t> mask = checker::parse_code_list(optarg, &unknown);
        if (!mask) usage_error("unknown code '" + unknown + "' in --exclude");
        // Repeated --exclude options add up: masks 2 and 8 give 10. A repeated --severity or
        // --format replaces the earlier one.
        excluded = excluded.value_or(0) | *mask;
        break;
      }
      case 'C':
        caret = parse_when("--caret", optarg);
        break;
      case 'K':
        colour = parse_when("--color", optarg);
        break;
      case 'X': {
        const std::optional<checker::Code> code = checker::parse_code(optarg);
        if (!code) usage_error(std::string("unknown code '") + optarg + "' (TQ101 to TQ901)");
        std::fputs(checker::explanation_text(*code).c_str(), stdout);
        // Flushed here so that a failed write shows in the exit status. Files named on the command
        // line are not looked at.
        return std::fflush(stdout) == 0 ? 0 : 2;
      }
      case 'L':
        // A language server on standard input and output until the client says exit.
        return lsp::run_language_server(STDIN_FILENO, STDOUT_FILENO, lsp::check_with_taviq,
                                        lsp::language_facts());
      case 'h':
        std::fputs(filled(checker::kUsage, "docs", checker::docs_folder()).c_str(), stdout);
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

  // Standard error is the stream that counts, since the gcc form is written there.
  const bool terminal = isatty(STDERR_FILENO) == 1;
  const char* no_colour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  // --color=always wins over NO_COLOR and TERM=dumb, which matter only under auto. An empty
  // NO_COLOR counts as unset.
  const bool coloured =
      colour == When::kAlways ||
      (colour == When::kAuto && terminal && (no_colour == nullptr || *no_colour == 0) &&
       (term == nullptr || std::strcmp(term, "dumb") != 0));
  // Follows the terminal but not NO_COLOR or TERM. Under auto, --color=always also turns the
  // source lines on when standard error goes to a file.
  const bool shown =
      caret == When::kAlways || (caret == When::kAuto && (terminal || colour == When::kAlways));
  const checker::GccStyle style{shown, coloured};
  // The gcc form goes to standard error, in blocks rather than a write a finding.
  static char error_buffer[65536];
  // Must come before anything is written to the stream. The buffer is static because the stream
  // may still be flushed at exit, after main has returned.
  std::setvbuf(stderr, error_buffer, _IOFBF, sizeof error_buffer);
  std::vector<std::string> names;
  std::vector<Filter> filters;
  for (int i = optind; i < argc; ++i) {
    names.emplace_back(std::strcmp(argv[i], "-") == 0 ? checker::kStdinName : argv[i]);
    // Every file's configuration read before any output, which a wrong one stops. The
    // command line wins over the file.
    const checker::Config& config = config_for(argv[i]);
    // The command line's exclusions replace those of the configuration file, they are not added to
    // them; the same goes for the severity. With neither given, every finding passes.
    filters.push_back(Filter{level.value_or(config.severity.value_or(checker::Severity::kNote)),
                             excluded.value_or(config.excluded.value_or(0))});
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
    const Filter filter = filters[static_cast<size_t>(i - optind)];
    const FileOutcome outcome = check_file(argv[i], name, *writer, filter, style.show_source);
    found = found || outcome.found;
    if (!outcome.error.empty()) {
      trouble = true;
      // Goes to standard error in every form, which keeps json and sarif output on standard output
      // whole.
      std::fprintf(stderr, "taviq-check: %s: %s\n", checker::gcc_file_name(name).c_str(),
                   outcome.error.c_str());
    }
  }
  // Finishes the report, so the writer's error is asked for only afterwards.
  writer->end_run();
  std::fflush(stderr);
  if (!writer->error().empty()) {
    std::fprintf(stderr, "taviq-check: %s\n", writer->error().c_str());
    std::fflush(stderr);
    return 2;
  }
  // Output still in the buffer can fail to be written; without this check the run would report
  // success.
  if (std::fflush(stdout) != 0) return 2;
  // Trouble outranks findings: one unreadable file beside one with findings gives 2.
  return trouble ? 2 : found ? 1 : 0;
}
