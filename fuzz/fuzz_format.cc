// The formatter on any script (byte 0 picks the indent, `% 9`, and the keyword style,
// `/ 9 % 3`; the rest is the text). Beyond not crashing, against the lines found apart
// from the formatter (split at line ends as it says it splits them, tabs expanded) and
// a parse of each: the labels and statements of the result give, in order, the same
// token vectors and full-strip lines as the original's (keyword letters compared
// without case where the style rewrites keywords); each line that fails to parse
// stands in the result exactly as written, in order; no line of the result passes
// 256 characters unless the text held it as written; formatting the result again
// gives the same bytes and finds no LF line ends; and the quick test of a laid-out line
// agrees with the layout written out, on every line before and after.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "compiler/state.h"
#include "compiler/writer.h"
#include "formatter/script_format.h"
#include "fuzz/fuzz_check.h"
#include "grammar/engine.h"
#include "grammar/script_grammar.h"
#include "grammar/statements.h"

namespace {

struct Collect : formatter::FormatSink {
  std::string text;
  void put(std::span<const uint8_t> bytes) override {
    text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void kept(uint32_t, formatter::LineOutcome) override {}
};

std::string format(const std::string& text, const formatter::FormatOptions& options,
                   formatter::ScriptReport* report) {
  Collect sink;
  formatter::format_script({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, options,
                           sink, report);
  return sink.text;
}

// The physical lines before any Ctrl-Z: CR LF, CR and LF each end one.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = 0;
  for (; i < text.size() && text[i] != '\x1A'; ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);  // a last line without its end, or before a Ctrl-Z
  return lines;
}

// The line as taviq reads it, or false when that is not one line (over 256, a NUL).
bool expand(const std::string& raw, std::string* line) {
  line->clear();
  for (char ch : raw) {
    if (ch == 0) return false;
    const size_t blanks = ch == '\t' ? 8 - line->size() % 8 : 1;
    if (line->size() + blanks > 256) return false;
    line->append(blanks, ch == '\t' ? ' ' : ch);
  }
  return true;
}

struct Meaning {
  std::string tvect;
  std::string strip;
};

// What the compiler makes of each label and statement line; the lines that fail to
// parse or are not one line to taviq, as written.
void meanings(const std::vector<std::string>& lines, std::vector<Meaning>* parsed,
              std::vector<std::string>* failed) {
  std::string line;
  for (const std::string& raw : lines) {
    if (!expand(raw, &line)) {
      failed->push_back(raw);
      continue;
    }
    std::array<uint8_t, 257> text{};
    std::copy(line.begin(), line.end(), text.begin());
    std::array<uint8_t, 256> tvect{};
    uint16_t result = 0;
    if (!PARSE_STATEMENT(text.data(), tvect.data(), 256, script_grammar(), 0, &result)) {
      failed->push_back(raw);
      continue;
    }
    const uint16_t code = static_cast<uint16_t>(tvect[2] | tvect[3] << 8);
    if (code == 0xFFFF) continue;
    unsigned words = 0;
    if (code == kSet && result >= 8) {
      const SetOptionFacts* option =
          set_option_facts(static_cast<uint16_t>(tvect[6] | tvect[7] << 8));
      words = option != nullptr ? option->words : 0;
    } else if (code < kStatementTableSize) {
      words = kStatementCatalogue[code].words;
    }
    std::copy(text.begin(), text.end(), line_buffer.begin());
    const uint16_t n = code == 0 ? COMPACT_LABEL(COMPACT_LINE()) : COMPACT_LINE(words);
    parsed->push_back({std::string(reinterpret_cast<const char*>(tvect.data()), result),
                       std::string(reinterpret_cast<const char*>(line_buffer.data()), n)});
  }
}

std::string upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 16384) return 0;
  formatter::FormatOptions options;
  options.indent = static_cast<uint8_t>(data[0] % 9);
  options.keywords = static_cast<formatter::KeywordStyle>(data[0] / 9 % 3);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  formatter::ScriptReport report;
  const std::string once = format(text, options, &report);

  const std::vector<std::string> before = lines_of(text);
  const std::vector<std::string> after = lines_of(once);
  std::vector<Meaning> meant, got;
  std::vector<std::string> failed_before, failed_after;
  meanings(before, &meant, &failed_before);
  meanings(after, &got, &failed_after);
  require(meant.size() == got.size(), "as many labels and statements");
  const bool folded = options.keywords != formatter::KeywordStyle::kKeep;
  for (size_t i = 0; i < meant.size(); ++i) {
    require(meant[i].tvect == got[i].tvect, "the same token vector");
    require(folded ? upper(meant[i].strip) == upper(got[i].strip) : meant[i].strip == got[i].strip,
            "the same full-strip line");
  }
  require(failed_before == failed_after, "failed lines as written, in order");
  const std::set<std::string> written(before.begin(), before.end());
  std::string line;
  for (const std::string& raw : after) {
    require(expand(raw, &line) || written.count(raw) > 0, "no line grows past 256");
  }
  formatter::ScriptReport again;
  require(format(once, options, &again) == once, "formatting twice changes nothing");
  require(!again.lf_converted, "no LF line ends in the result");
  // A line is taken as laid out without its layout written exactly where that layout
  // would write it as it stands.
  for (const std::vector<std::string>* lines : {&before, &after}) {
    for (const std::string& raw : *lines) {
      const formatter::LaidOutCheck check = formatter::check_laid_out(
          {reinterpret_cast<const uint8_t*>(raw.data()), raw.size()}, options);
      require(!check.parsed || check.taken_at_once == check.first_layout_as_written,
              "the quick test of a laid-out line is the layout's own");
    }
  }
  return 0;
}
