// fuzz_check_script: taviq-check's findings core on any script. Invariants: every
// finding and related place lies in the file (its line exists, its column at most one
// past the line's end), the findings come in order, a second check of the same bytes
// finds the same, and when no LF stands alone the findings that stand for taviq's
// (disable comments not applied) are exactly what a taviq run on the same file prints.
#include <cstdio>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "checker/classic_pairs.h"
#include "compiler/taviq.h"
#include "fuzz/fuzz_check.h"
#include "library/host_fake.h"

namespace {

constexpr size_t kMaxSource = 4096;

bool inside(const checker::CheckResult& result, std::span<const uint8_t> source,
            checker::Position at) {
  if (at.line == 0 || at.line > result.line_starts.size() || at.column == 0) return false;
  return at.column <= checker::line_text(source, result, at.line).size() + 1;
}

std::string taviq_console(const uint8_t* data, size_t size) {
  static const std::string folder = scratch_folder();
  static const std::string in_path = folder + "/IN.CMD";
  static const std::string in_name = "C:\\TMP\\" + folder.substr(5) + "\\IN.CMD";
  std::FILE* file = std::fopen(in_path.c_str(), "wb");
  require(file != nullptr, "the source can be written");
  require(std::fwrite(data, 1, size, file) == size, "the source is written");
  std::fclose(file);
  const char* argv[] = {"taviq", in_name.c_str()};
  FakeHost fake;
  fake.set_arguments(2, argv);
  ScopedHost use(fake);
  (void)taviq_main();
  return fake.out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxSource) return -1;
  const std::span<const uint8_t> source(data, size);
  const checker::CheckResult result = checker::check_script(source);
  checker::Position last{0, 0};
  for (const checker::Finding& finding : result.findings) {
    require(inside(result, source, finding.at), "a finding lies in the file");
    for (const checker::Related& related : finding.related) {
      require(inside(result, source, related.at), "a related place lies in the file");
    }
    require(finding.at.line > last.line ||
                (finding.at.line == last.line && finding.at.column >= last.column),
            "the findings come in order");
    require(finding.severity == checker::code_info(finding.code).severity,
            "a finding has its code's severity");
    last = finding.at;
  }
  const checker::CheckResult again = checker::check_script(source);
  require(classic_pairs::checker_pairs(again) == classic_pairs::checker_pairs(result) &&
              again.findings.size() == result.findings.size(),
          "a second check finds the same");
  if (!classic_pairs::has_lone_lf(data, size)) {
    checker::CheckOptions unsuppressed;
    unsuppressed.suppress = false;
    require(classic_pairs::console_pairs(taviq_console(data, size)) ==
                classic_pairs::checker_pairs(checker::check_script(source, unsuppressed)),
            "taviq-check finds what taviq finds");
  }
  return 0;
}
