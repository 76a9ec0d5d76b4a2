// The playground's C entry points, called from the page's JavaScript: check (the JSON of
// taviq-check --format=json, plus each finding's explanation and quick fix), the strip
// forms and the token vector view of a whole taviq run, format, and the speech module's
// translation of normalised English. Each result stays valid until the next call of
// the same entry; the page copies it out at once.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "checker/checker.h"
#include "checker/parse_cache.h"
#include "checker/report.h"
#include "formatter/script_format.h"
#include "grammar/statements.h"
#include "programs/zsay/capture.h"
#include "programs/zsay/normalise.h"
#include "programs/zsay/translator.h"
#include "web/page_run.h"
#include "web/quick_fix.h"

namespace {

std::span<const uint8_t> bytes_of(const uint8_t* data, uint32_t size) {
  return data == nullptr ? std::span<const uint8_t>() : std::span<const uint8_t>(data, size);
}

// The editor's document: its parse cache makes a check after an edit parse only the
// changed lines, as the language server does.
checker::ParseCache& document_cache() {
  static checker::ParseCache cache;
  return cache;
}

std::string& check_text() {
  static std::string text;
  return text;
}

std::string& annotation_text() {
  static std::string text;
  return text;
}

nlohmann::json fix_json(const std::optional<web::QuickFix>& fix) {
  if (!fix) return nullptr;
  return {
      {"title", fix->title}, {"first", fix->first}, {"count", fix->count}, {"lines", fix->lines}};
}

}  // namespace

extern "C" {

// Checks `size` bytes named `name` as taviq-check does and gives its JSON document.
// The findings' explanations and quick fixes, in the same order, are then in
// tq_annotations().
EMSCRIPTEN_KEEPALIVE const char* tq_check(const char* name, const uint8_t* data, uint32_t size) {
  checker::FileReport file;
  file.name = name == nullptr ? "<stdin>" : name;
  file.source.assign(data, data + (data == nullptr ? 0 : size));
  checker::CheckOptions options;
  options.display_name = file.name == "<stdin>" ? std::string_view("FILE") : file.name;
  options.parse_cache = &document_cache();
  file.result = checker::check_script(file.source, options);
  document_cache().trim();

  nlohmann::json annotations = nlohmann::json::array();
  for (const checker::Finding& finding : file.result.findings) {
    const checker::CodeInfo& info = checker::code_info(finding.code);
    annotations.push_back({{"name", info.name},
                           {"summary", info.summary},
                           {"fix", fix_json(web::quick_fix(file.source, file.result, finding))}});
  }
  annotation_text() = checker::json_text(annotations);
  const checker::FileReport* one = &file;
  check_text() = checker::json_text(checker::json_report(std::span(one, 1)));
  return check_text().c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tq_annotations() { return annotation_text().c_str(); }

// Runs taviq with `switches` ("/S", "/X", ... or "" for none) over the bytes; the
// output file's bytes are then at tq_output() (tq_output_size() of them, none when the
// run left no output) and the console's at tq_console(). Gives the exit code.
EMSCRIPTEN_KEEPALIVE int tq_strip(const char* switches, const uint8_t* data, uint32_t size) {
  return web::run_taviq(switches == nullptr ? "" : switches, bytes_of(data, size));
}

EMSCRIPTEN_KEEPALIVE const uint8_t* tq_output() { return web::last_run().output.data(); }
EMSCRIPTEN_KEEPALIVE uint32_t tq_output_size() {
  return static_cast<uint32_t>(web::last_run().output.size());
}
EMSCRIPTEN_KEEPALIVE int tq_output_kept() { return web::last_run().output_kept ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE const char* tq_console() { return web::last_run().console.c_str(); }

// The script in the canonical layout, as taviq-fmt writes it (4 blanks a block, full
// keywords); tq_output_size() gives its length.
EMSCRIPTEN_KEEPALIVE const uint8_t* tq_format(const uint8_t* data, uint32_t size) {
  struct Collect : formatter::FormatSink {
    std::vector<uint8_t>* into;
    void put(std::span<const uint8_t> bytes) override {
      into->insert(into->end(), bytes.begin(), bytes.end());
    }
    void kept(uint32_t, formatter::LineOutcome) override {}
  };
  web::PageRun& run = web::last_run();
  run.output.clear();
  run.console.clear();
  run.output_kept = true;
  Collect sink;
  sink.into = &run.output;
  formatter::ScriptReport report;
  formatter::format_script(bytes_of(data, size), formatter::FormatOptions{}, sink, &report);
  return run.output.data();
}

// The English line normalised as zsay does, then each normalised word as the speech
// module translates it (its speak strings as zsay -x shows them, with the shipped
// exception file): {"words": [...], "phonemes": [...], "line": "..."}.
EMSCRIPTEN_KEEPALIVE const char* tq_translate(const char* text) {
  static InProcessTranslator translator;
  static const bool loaded = translator.load_exceptions("/zedera/english.exc") == 0;
  static std::string answer;
  const std::string normalised = normalise(text == nullptr ? "" : text);
  nlohmann::json words = nlohmann::json::array();
  nlohmann::json phonemes = nlohmann::json::array();
  std::vector<std::string> all;
  size_t at = 0;
  while (at < normalised.size()) {
    const size_t end = normalised.find(' ', at);
    const std::string word =
        normalised.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? normalised.size() : end + 1;
    if (word.empty()) continue;
    translator.talk(word.c_str());
    std::vector<std::string> said = translator.take();
    words.push_back(word);
    phonemes.push_back(phoneme_line(said));
    all.insert(all.end(), said.begin(), said.end());
  }
  answer = nlohmann::json{
      {"words", words},
      {"phonemes", phonemes},
      {"line", phoneme_line(all)},
      {"exceptions",
       loaded}}.dump();
  return answer.c_str();
}

// The catalogue's statements and SET options for the page's highlighting:
// {"statements": [{"keyword", "spelling", "prefix"}...], "options": [...]}.
EMSCRIPTEN_KEEPALIVE const char* tq_language() {
  static std::string answer;
  nlohmann::json statements = nlohmann::json::array();
  for (const StatementFacts& facts : kStatementCatalogue) {
    if (facts.keyword[0] == '\0') continue;
    statements.push_back({{"keyword", facts.keyword},
                          {"spelling", facts.spelling},
                          {"prefix", facts.skips_rest},
                          {"operands", facts.operands},
                          {"description", facts.description}});
  }
  nlohmann::json options = nlohmann::json::array();
  for (const SetOptionFacts& facts : kSetOptionCatalogue) {
    options.push_back(
        {{"keyword", facts.keyword}, {"spelling", facts.spelling}, {"prefix", facts.skips_rest}});
  }
  answer = nlohmann::json{{"statements", statements}, {"options", options}}.dump();
  return answer.c_str();
}

}  // extern "C"
