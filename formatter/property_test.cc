// The formatter keeps a script's meaning: over every golden fixture, the example and a
// generated corpus of every statement kind, valid and broken, taviq's token vectors
// (/X) and full strip (/S) of the formatted script are those of the original, a second
// formatting changes nothing, and no line passes 256 characters unless it was written so.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/bench_script.h"
#include "compiler/test_run.h"
#include "formatter/script_format.h"
#include "grammar/script_lines.h"

namespace formatter {
namespace {

struct Collect : FormatSink {
  std::string text;
  void put(std::span<const uint8_t> bytes) override {
    text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void kept(uint32_t, LineOutcome) override {}
};

std::string format(const std::string& text, const FormatOptions& options, ScriptReport* report) {
  Collect sink;
  format_script({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, options, sink,
                report);
  return sink.text;
}

// The text with every line end (CR LF, CR, LF) made CR LF, up to a Ctrl-Z: what a
// script with LF ends means.
std::string with_cr_lf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\x1A') return out + text.substr(i);
    if (ch == '\r' || ch == '\n') {
      out += "\r\n";
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += ch;
    }
  }
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char ch : text.substr(0, text.find('\x1A'))) {
    if (ch == '\r' || ch == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += ch;
    }
  }
  lines.push_back(line);
  return lines;
}

// The length of a line as taviq reads it, tabs to stops of 8.
size_t read_length(const std::string& line) {
  size_t n = 0;
  for (char ch : line) n = ch == '\t' ? n + 8 - n % 8 : n + 1;
  return n;
}

// Where two outputs first differ, for a short failure message on a long text.
std::string first_difference(const std::string& a, const std::string& b) {
  if (a == b) return "";
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t from = at < 20 ? 0 : at - 20;
  return "at byte " + std::to_string(at) + ": \"" + a.substr(from, 60) + "\" vs \"" +
         b.substr(from, 60) + "\"";
}

std::string upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  return text;
}

class FormatKeepsMeaning : public TaviqRun {
 protected:
  std::string taviq(const std::string& script, const char* form) {
    write_file("IN.CMD", script);
    std::filesystem::remove(dir_ + "/OUT.SCR");
    (void)run({form, "/K", "IN.CMD", "OUT.SCR"});
    return file("OUT.SCR");
  }

  // Checks every property on one text. `case_folded`: the text writes keywords in lower
  // case, which the layout upper-cases, so /S is compared without regard to case.
  void check(const std::string& name, const std::string& text, const FormatOptions& options,
             bool case_folded = false) {
    SCOPED_TRACE(name);
    ScriptReport report;
    const std::string formatted = format(text, options, &report);
    const std::string meant = report.lf_converted ? with_cr_lf(text) : text;
    EXPECT_EQ(first_difference(taviq(formatted, "/X"), taviq(meant, "/X")), "")
        << "token vectors differ";
    const std::string strip = taviq(formatted, "/S");
    const std::string meant_strip = taviq(meant, "/S");
    EXPECT_FALSE(strip.empty() && !meant_strip.empty());
    if (case_folded) {
      EXPECT_EQ(first_difference(upper(strip), upper(meant_strip)), "") << "/S differs";
    } else {
      EXPECT_EQ(first_difference(strip, meant_strip), "") << "/S differs";
    }
    ScriptReport again;
    EXPECT_EQ(first_difference(format(formatted, options, &again), formatted), "")
        << "not idempotent";
    EXPECT_FALSE(again.lf_converted);
    const std::vector<std::string> written = lines_of(text);
    const std::set<std::string> as_written(written.begin(), written.end());
    for (const std::string& line : lines_of(formatted)) {
      if (read_length(line) > 256) {
        EXPECT_TRUE(as_written.count(line)) << "a line grew past 256: " << line.substr(0, 40);
      }
    }
  }
};

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every script of the golden runs and the checker's cases, and the shipped example.
std::vector<std::filesystem::path> fixture_scripts() {
  namespace fs = std::filesystem;
  const fs::path root = TAVIQ_SOURCE_DIR;
  std::vector<fs::path> found;
  for (const char* folder : {"tests/golden", "tests/check"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string leaf = entry.path().filename().string();
      std::string ext = upper(entry.path().extension().string());
      if (ext == ".CMD" || ext == ".TXT" || leaf == "A" || leaf == "B" || leaf == "C") {
        found.push_back(entry.path());
      }
    }
  }
  found.push_back(root / "examples/DIALUP.CMD");
  std::sort(found.begin(), found.end());
  return found;
}

TEST_F(FormatKeepsMeaning, EveryFixtureAndTheExample) {
  const std::vector<std::filesystem::path> scripts = fixture_scripts();
  EXPECT_GT(scripts.size(), 60u);
  for (const auto& path : scripts) {
    const std::string text = read_file(path);
    check(path.string(), text, FormatOptions{});
    check(path.string() + " indent 2, short", text,
          FormatOptions{.indent = 2, .keywords = KeywordStyle::kShort});
    check(path.string() + " keep", text, FormatOptions{.keywords = KeywordStyle::kKeep});
  }
}

// A small random source with a fixed seed, so the corpus is the same in every run.
struct Random {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  unsigned below(unsigned n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>((state >> 33) % n);
  }
};

bool is_operator(char ch) { return std::string("=+-/*\\^&|~,").find(ch) != std::string::npos; }

// Applies `change` to the characters outside quoted text.
template <typename Change>
std::string outside_quotes(const std::string& line, Change change) {
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (ch == '"') quoted = !quoted;
    if (quoted || ch == '"') {
      out += ch;
    } else {
      change(line, i, &out);
    }
  }
  return out;
}

// One variant of a line: as written, indented, squeezed, spread, a short or longer
// keyword, a trailing comment, or broken.
std::string variant(const std::string& line, unsigned kind, Random& random) {
  switch (kind) {
    case 0:
      return line;
    case 1:
      return (random.below(2) ? std::string(random.below(13), ' ') : "\t") + line;
    case 2:  // no blank beside an operator
      return outside_quotes(line, [](const std::string& l, size_t i, std::string* out) {
        const bool beside =
            (i > 0 && is_operator(l[i - 1])) || (i + 1 < l.size() && is_operator(l[i + 1]));
        if (!(l[i] == ' ' && beside)) *out += l[i];
      });
    case 3:  // blanks doubled, and put around operators
      return outside_quotes(line, [](const std::string& l, size_t i, std::string* out) {
        if (l[i] == ' ') {
          *out += "  ";
        } else if (is_operator(l[i])) {
          *out += std::string(" ") + l[i] + "  ";
        } else {
          *out += l[i];
        }
      });
    case 4: {  // the first word cut to four letters, or made longer
      size_t end = 0;
      while (end < line.size() && std::isalpha(static_cast<unsigned char>(line[end]))) ++end;
      if (end > 4) return line.substr(0, 4) + line.substr(end);
      return line.substr(0, end) + (end == 4 ? "XYZ" : "") + line.substr(end);
    }
    case 5:
      return line + std::string(random.below(4), ' ') + ";  comment\t" +
             std::string(random.below(3), ' ');
    case 6: {  // broken: cut short, or a stray character put in
      if (line.empty()) return "=";
      const size_t at = random.below(static_cast<unsigned>(line.size()));
      if (random.below(2)) return line.substr(0, at);
      const char stray[] = {'=', '"', '(', ')', ',', '#', '`', '-'};
      return line.substr(0, at) + stray[random.below(sizeof stray)] + line.substr(at);
    }
    default:
      return line;
  }
}

// The lines the corpus is built from: one of every statement and SET option, and the
// benchmark's block of realistic lines.
std::vector<std::string> corpus_seeds() {
  std::vector<std::string> seeds;
  for (const auto& c : script_lines::kStatements) seeds.emplace_back(c.line);
  for (const auto& c : script_lines::kSetOptions) seeds.emplace_back(c.line);
  std::string block;
  bench_script::append_block(&block, 7);
  for (const std::string& line : lines_of(block)) seeds.push_back(line);
  return seeds;
}

TEST_F(FormatKeepsMeaning, GeneratedCorpusOfEveryStatementKind) {
  const std::vector<std::string> seeds = corpus_seeds();
  Random random;
  std::string text;
  std::string lower;
  size_t lines = 0;
  while (lines < 100000) {
    for (const std::string& seed : seeds) {
      const unsigned kind = random.below(7);
      text += variant(variant(seed, kind, random), random.below(2), random) + "\r\n";
      if (kind == 3) text += "\r\n\r\n";  // runs of blank lines too
      ++lines;
    }
  }
  for (const std::string& seed : seeds) {
    lower += outside_quotes(seed, [](const std::string& l, size_t i, std::string* out) {
      *out += static_cast<char>(std::tolower(static_cast<unsigned char>(l[i])));
    });
    lower += "\r\n";
  }
  RecordProperty("corpus_lines", static_cast<int>(lines));
  check("corpus", text, FormatOptions{});
  check("corpus, short keywords, indent 3", text,
        FormatOptions{.indent = 3, .keywords = KeywordStyle::kShort});
  check("corpus in lower case", lower, FormatOptions{}, /*case_folded=*/true);
  check("corpus in lower case, kept", lower, FormatOptions{.keywords = KeywordStyle::kKeep});
}

}  // namespace
}  // namespace formatter
