// The SARIF form, written as it goes: the artifacts first (the run's files are
// named up front); the results wait in a spill store until the invocation, which
// comes before them in the log's order and says whether every file could be read.
#include "checker/json_stream.h"
#include "checker/report.h"
#include "checker/report_parts.h"
#include "checker/spill.h"

namespace checker {

namespace {

class SarifWriter : public ReportWriter {
 public:
  SarifWriter(TextOut& out, std::span<const std::string> names) : json_(out) {
    // The keys in nlohmann-json's order: "$schema", "runs" ("artifacts",
    // "invocations", "results", "tool"), "version".
    json_.begin_object();
    json_.key("$schema");
    json_.value("https://json.schemastore.org/sarif-2.1.0.json");
    json_.key("runs");
    json_.begin_array();
    json_.begin_object();
    json_.key("artifacts");
    nlohmann::json artifacts = nlohmann::json::array();
    for (const std::string& name : names) artifacts.push_back(sarif_artifact(name));
    json_.value(artifacts);
  }

  void begin_file(const std::string& name, const std::string& error, LineSource*) override {
    name_ = name;
    if (!error.empty()) notifications_.push_back(sarif_notification(name, error));
  }
  void take(const Finding& finding) override {
    const std::string text =
        JsonStream::render_at(sarif_result(name_, artifact_, finding), kResultDepth);
    std::string head;
    put_u32(&head, static_cast<uint32_t>(text.size()));
    (void)(results_.write(head) && results_.write(text));
  }
  void end_file() override { ++artifact_; }
  void end_run() override;
  [[nodiscard]] std::string error() const override { return results_.error(); }

 private:
  // The results are elements of the fourth container open: the log, "runs", the
  // run, "results".
  static constexpr size_t kResultDepth = 4;

  JsonStream json_;
  std::string name_;
  size_t artifact_ = 0;
  nlohmann::json notifications_ = nlohmann::json::array();
  Spill results_;
};

void SarifWriter::end_run() {
  nlohmann::json invocation{{"executionSuccessful", notifications_.empty()}};
  if (!notifications_.empty()) invocation["toolExecutionNotifications"] = notifications_;
  json_.key("invocations");
  json_.value(nlohmann::json::array({invocation}));
  json_.key("results");
  json_.begin_array();
  std::string head;
  std::string text;
  if (results_.rewind()) {
    uint32_t size = 0;
    while (results_.read(4, &head) && RecordReader(head).u32(&size) && results_.read(size, &text)) {
      json_.rendered(text);
    }
  }
  json_.end();
  json_.key("tool");
  json_.value(
      {{"driver", {{"name", kToolName}, {"version", kToolVersion}, {"rules", sarif_rules()}}}});
  json_.end();  // the run
  json_.end();  // "runs"
  json_.key("version");
  json_.value("2.1.0");
  json_.end();
  json_.finish();
}

}  // namespace

std::unique_ptr<ReportWriter> sarif_writer(TextOut& out, std::span<const std::string> names) {
  return std::make_unique<SarifWriter>(out, names);
}

}  // namespace checker
