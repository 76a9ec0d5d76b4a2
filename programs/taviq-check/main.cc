// taviq-check: checks scripts with taviq's grammar and checks and reports the
// findings as Unix linters do. Reads host paths as they are ("-" is standard
// input); exit 0 when nothing at or above the severity was found, 1 when something
// was, 2 when a file could not be read or the command line is wrong.
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "checker/report.h"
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

// The whole file, or false with the reason it could not be read.
bool read_all(std::FILE* file, std::vector<uint8_t>* bytes, std::string* error) {
  std::array<uint8_t, 65536> block{};
  for (;;) {
    const size_t got = std::fread(block.data(), 1, block.size(), file);
    bytes->insert(bytes->end(), block.begin(), block.begin() + static_cast<long>(got));
    if (got < block.size()) break;
  }
  if (std::ferror(file)) {
    *error = std::strerror(errno);
    return false;
  }
  return true;
}

checker::FileReport check_file(const std::string& argument) {
  checker::FileReport file;
  const bool from_stdin = argument == "-";
  file.name = from_stdin ? "<stdin>" : argument;
  std::FILE* handle = from_stdin ? stdin : std::fopen(argument.c_str(), "rb");
  if (handle == nullptr) {
    file.readable = false;
    file.error = std::strerror(errno);
    return file;
  }
  errno = 0;
  file.readable = read_all(handle, &file.source, &file.error);
  if (!from_stdin) std::fclose(handle);
  if (!file.readable) return file;
  checker::CheckOptions options;
  options.display_name = from_stdin ? std::string_view("FILE") : std::string_view(argument);
  file.result = checker::check_script(file.source, options);
  return file;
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
  bool trouble = false;
  bool found = false;
  std::vector<checker::FileReport> files;
  for (int i = optind; i < argc; ++i) {
    checker::FileReport file = check_file(argv[i]);
    std::erase_if(file.result.findings,
                  [level](const checker::Finding& finding) { return finding.severity > level; });
    found = found || !file.result.findings.empty();
    if (!file.readable) {
      trouble = true;
      std::fprintf(stderr, "taviq-check: %s: %s\n", file.name.c_str(), file.error.c_str());
    }
    if (format == Format::kGcc) {
      std::ostringstream text;
      checker::write_gcc(text, file, style);
      std::fputs(text.str().c_str(), stderr);
    } else {
      file.source.clear();
      file.source.shrink_to_fit();
      files.push_back(std::move(file));
    }
  }
  if (format != Format::kGcc) {
    const std::string text = checker::json_text(
        format == Format::kJson ? checker::json_report(files) : checker::sarif_report(files));
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  if (std::fflush(stdout) != 0) return 2;
  return trouble ? 2 : found ? 1 : 0;
}
