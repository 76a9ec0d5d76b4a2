// fuzz_check_output: taviq-check's forms as they are written while the script is
// read, on any script under any file name. The input: one byte n, then n bytes of
// the name (n % 24), one byte for the size of the blocks the script is read in, then
// the script. Invariants: the JSON and SARIF text written as it goes is the text of
// the whole document built in memory from the same findings, and parses as JSON; the
// SARIF log has one result per finding; in the gcc form every finding and every
// related place is one line, whatever the name.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "checker/checker.h"
#include "checker/report.h"
#include "checker/source_reader.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr size_t kMaxSource = 4096;

// The script in blocks of a chosen size.
class BlockInput : public checker::ByteInput {
 public:
  BlockInput(std::span<const uint8_t> bytes, size_t block) : bytes_(bytes), block_(block) {}
  long read(std::span<uint8_t> into, std::string*) override {
    const size_t count = std::min({into.size(), block_, bytes_.size() - at_});
    std::copy_n(bytes_.begin() + static_cast<long>(at_), count, into.begin());
    at_ += count;
    return static_cast<long>(count);
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t block_;
  size_t at_ = 0;
};

// The run of one file through a writer, read in blocks.
std::string streamed(checker::ReportWriter& writer, checker::StringOut& out,
                     const std::string& name, std::span<const uint8_t> script, size_t block) {
  BlockInput input(script, block);
  checker::MemoryLines lines(script);
  checker::CheckOptions options;
  options.display_name = name;
  // The findings wait until the file is read: the writer is begun with its error.
  std::vector<checker::Finding> findings;
  class Keep : public checker::FindingConsumer {
   public:
    explicit Keep(std::vector<checker::Finding>* kept) : kept_(kept) {}
    void take(const checker::Finding& finding) override { kept_->push_back(finding); }

   private:
    std::vector<checker::Finding>* kept_;
  } keep(&findings);
  const std::string error = checker::check_input(input, options, keep);
  writer.begin_file(name, error, &lines);
  for (const checker::Finding& finding : findings) writer.take(finding);
  writer.end_file();
  writer.end_run();
  return out.text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > kMaxSource) return -1;
  const size_t name_size = std::min<size_t>(data[0] % 24, size - 2);
  const std::string name(reinterpret_cast<const char*>(data + 1), name_size);
  const size_t block = 1 + data[1 + name_size];
  const std::span<const uint8_t> script(data + 2 + name_size, size - 2 - name_size);

  checker::FileReport file;
  file.name = name;
  file.source.assign(script.begin(), script.end());
  checker::CheckOptions options;
  options.display_name = name;
  file.result = checker::check_script(file.source, options);

  checker::StringOut json_out;
  const std::string json = streamed(*checker::json_writer(json_out), json_out, name, script, block);
  require(json == checker::json_text(checker::json_report({&file, 1})),
          "the streamed JSON is the whole document's text");
  require(nlohmann::json::accept(json), "the JSON form is JSON");

  checker::StringOut sarif_out;
  const std::string names[] = {name};
  const std::string sarif =
      streamed(*checker::sarif_writer(sarif_out, names), sarif_out, name, script, block);
  require(sarif == checker::json_text(checker::sarif_report({&file, 1})),
          "the streamed SARIF is the whole log's text");
  const nlohmann::json log = nlohmann::json::parse(sarif, nullptr, false);
  require(!log.is_discarded(), "the SARIF form is JSON");
  require(log["runs"][0]["results"].size() == file.result.findings.size(),
          "one SARIF result per finding");

  checker::StringOut gcc_out;
  const std::string gcc =
      streamed(*checker::gcc_writer(gcc_out, checker::GccStyle{}), gcc_out, name, script, block);
  size_t places = 0;
  for (const checker::Finding& finding : file.result.findings) places += 1 + finding.related.size();
  require(static_cast<size_t>(std::count(gcc.begin(), gcc.end(), '\n')) == places,
          "each finding and related place is one gcc line");
  return 0;
}
