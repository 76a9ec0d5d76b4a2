// The JSON form, written file by file and finding by finding.
#include "checker/json_stream.h"
#include "checker/report.h"
#include "checker/report_parts.h"

namespace checker {

namespace {

// The document stays open between calls: the constructor leaves the "files" array open, a readable
// file nests its object and "findings" array inside it, and end_run closes what remains.
class JsonWriter : public ReportWriter {
 public:
  explicit JsonWriter(TextOut& out) : json_(out) {
    json_.begin_object();
    json_.key("files");
    json_.begin_array();
  }

  void begin_file(const std::string& name, const std::string& error, LineSource*) override {
    // The keys in nlohmann-json's order: "error", "file", "findings", "uri".
    nlohmann::json uri;
    if (!is_utf8(name)) uri = path_uri(name);
    // An unreadable file's entry is written whole here, so in_file_ stays false and end_file
    // returns early; its two end() calls would otherwise close "files" and the document.
    if (!error.empty()) {
      nlohmann::json entry{{"file", name}, {"error", error}};
      if (!uri.is_null()) entry["uri"] = uri;
      json_.value(entry);
      in_file_ = false;
      return;
    }
    json_.begin_object();
    json_.key("file");
    json_.value(name);
    json_.key("findings");
    json_.begin_array();
    // Kept until end_file, since "uri" sorts after "findings"; null means the name is valid UTF-8
    // and gets no such key.
    uri_ = uri;
    in_file_ = true;
  }
  void take(const Finding& finding) override {
    // The remainder keeps the index within counts_; end_run reads slots 0, 1 and 2 as errors,
    // warnings and notes.
    ++counts_[static_cast<size_t>(finding.severity) % 3];
    json_.value(finding_json(finding));
  }
  void end_file() override {
    if (!in_file_) return;
    json_.end();
    if (!uri_.is_null()) {
      json_.key("uri");
      json_.value(uri_);
    }
    json_.end();
    in_file_ = false;
  }
  void end_run() override {
    // Closes "files"; the totals are complete only now.
    json_.end();
    json_.key("summary");
    json_.value({{"errors", counts_[0]}, {"warnings", counts_[1]}, {"notes", counts_[2]}});
    json_.key("tool");
    json_.value({{"name", kToolName}, {"version", kToolVersion}});
    json_.key("version");
    json_.value(kJsonFormatVersion);
    json_.end();
    json_.finish();
  }

 private:
  JsonStream json_;
  size_t counts_[3] = {0, 0, 0};
  nlohmann::json uri_;
  bool in_file_ = false;
};

}  // namespace

std::unique_ptr<ReportWriter> json_writer(TextOut& out) {
  return std::make_unique<JsonWriter>(out);
}

}  // namespace checker
