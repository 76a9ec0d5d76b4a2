// A whole taviq run over any source bytes, in process through the host seam: the
// first input byte chooses the form switch (/X /1 /S /Z /P or none) and /K, the rest
// is the source file IN.CMD in a scratch folder, and the run writes OUT.SCR there.
// Beyond not crashing, checked against a reading of the source into lines written
// apart from the reader (read_lines below) and a parse of each: the counters (each line a
// statement, label, comment, syntax error or unusable TVECT), the summary and exit code, the
// message block of each such line, and the output file: kept or deleted as the run's errors say,
// with /X exactly the records of the labels and statements, in a text form one CR-ended line for
// each written line, no LF, each failed line and each line under /1 exactly its partial strip and
// the other lines in the shape their form gives. A quarter of the inputs run twice, to the same
// bytes. The parse is the engine's own, so a parse fault shows only through fuzz_parse_statement;
// the partial strip reference goes step by step like the writer and would share a misreading of its
// rules; no read or write fails here.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/state.h"
#include "compiler/taviq.h"
#include "fuzz/fuzz_check.h"
#include "grammar/engine.h"
#include "grammar/script_grammar.h"
#include "grammar/table_format.h"
#include "library/host_fake.h"

namespace {

constexpr size_t kMaxSource = 32768;  // the 16-bit counters do not wrap
constexpr uint16_t kSetCode = 141;

enum class Form : uint8_t { kDump, kPartial, kFull, kToken, kPrefix, kNone };
const char* const kSwitches[] = {"/X", "/1", "/S", "/Z", "/P", nullptr};

enum class Kind : uint8_t { kFailed, kUnusable, kComment, kLabel, kStatement };

struct Line {
  std::string text;  // up to the first NUL, as the echo shows it
  Kind kind = Kind::kFailed;
  uint16_t code = 0;
  uint16_t result = 0;  // TVECT length, or the furthest position
  uint8_t reason = 0;
  std::string tvect;
};

uint16_t word_at(const uint8_t* bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The source read into lines, formulated apart from the reader's byte-by-byte walk:
// the text before the first Ctrl-Z without its LFs, split at each CR; each physical
// line has its tabs expanded to stops of 8 and is cut into 256-character pieces. The
// pieces are the reader's lines because 256 is a multiple of 8: a tab never spans a
// cut, and a piece starts on a tab stop. A physical line whose length is a multiple of
// 256 leaves an empty line for its CR; a last line without CR counts only when it
// holds characters. This catches a misread tab stop, cut, CR, LF or Ctrl-Z and a lost
// or doubled line at a 2048-byte block boundary; a read error never happens here, and
// bytes after the NUL of a line are not compared (the echo stops at the NUL).
std::vector<std::string> read_lines(const uint8_t* source, size_t size) {
  std::string text(reinterpret_cast<const char*>(source), size);
  text = text.substr(0, text.find('\x1A'));
  std::erase(text, '\n');
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t cr = text.find('\r', start);
    const bool ended = cr != std::string::npos;
    std::string expanded;
    for (char ch : text.substr(start, (ended ? cr : text.size()) - start)) {
      if (ch == '\t') {
        expanded.append(8 - expanded.size() % 8, ' ');
      } else {
        expanded.push_back(ch);
      }
    }
    for (size_t piece = 0; piece < expanded.size(); piece += 256) {
      lines.push_back(expanded.substr(piece, 256));
    }
    if (ended && expanded.size() % 256 == 0) lines.emplace_back();
    start = ended ? cr + 1 : text.size();
  }
  return lines;
}

Line classify(const std::string& raw) {
  static std::vector<uint8_t> text(257);
  static std::vector<uint8_t> tvect(kTvectCapacity);
  std::memcpy(text.data(), raw.data(), raw.size());
  text[raw.size()] = 0;
  Line line;
  line.text = std::string(raw.c_str());
  if (!PARSE_STATEMENT(text.data(), tvect.data(), kTvectCapacity, script_grammar(), 0,
                       &line.result)) {
    line.kind = Kind::kFailed;
    line.reason = tvect[0];
    return line;
  }
  line.tvect.assign(reinterpret_cast<const char*>(tvect.data()), line.result);
  if (line.result < 4 || word_at(tvect.data(), 0) != kStatementHead) {
    line.kind = Kind::kUnusable;
    return line;
  }
  line.code = word_at(tvect.data(), 2);
  line.kind = line.code == kCommentCode ? Kind::kComment
              : line.code == 0          ? Kind::kLabel
                                        : Kind::kStatement;
  return line;
}

const char* reason_text(uint8_t reason) {
  switch (reason) {
    case 0x00:
      return "General parse failure (syntax)";
    case 0xFF:
      return "Stack overflow";
    case 0xFE:
      return "GFAIL encountered";
    case 0xFD:
      return "TVECT would overflow";
    case 0xFC:
      return "Grammar table is invalid";
    default:
      return "Unknown reason for parse failure";
  }
}

std::string line_prefix(size_t number) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "Line %5zu: ", number);
  return prefix;
}

// The message block a line gets, or empty when it gets none from the loop itself.
std::string message_block(const Line& line, size_t number) {
  if (line.kind == Kind::kFailed) {
    std::string block = line_prefix(number) + "Syntax error\r\n" + line.text + "\r\n";
    if (line.result < 256) block += std::string(line.result, ' ') + "^\r\n";
    return block + reason_text(line.reason) + "\r\n";
  }
  if (line.kind == Kind::kUnusable) {
    return line_prefix(number) + "Unrecognized TVECT returned\r\n" + line.text + "\r\n^\r\n";
  }
  return "";
}

// The number in the field that follows the last `label` in the text, or -1.
long summary_value(const std::string& console, const std::string& label) {
  const size_t at = console.rfind(label);
  if (at == std::string::npos) return -1;
  return std::strtol(console.c_str() + at + label.size(), nullptr, 10);
}

// Where the quoted string that opens at `start` ends: one past its closing quote, or
// the end of the text; a backquote and the byte after it go together.
size_t quoted_end(const std::string& text, size_t start) {
  size_t at = start + 1;
  while (at < text.size() && text[at] != '"') at += text[at] == '`' ? 2 : 1;
  return at < text.size() ? at + 1 : text.size();
}

bool is_operator(char ch) { return std::strchr("=+-/*\\^&|~, ", ch) != nullptr && ch != 0; }

// The partial strip of a line, step by step: leading blanks, a ';' comment and
// trailing blanks off (those inside a string left open stay), runs of blanks made one,
// blanks beside operators dropped; quoted text is copied as it stands.
std::string partial_strip(const std::string& line) {
  std::string text;
  size_t from = line.find_first_not_of(' ');
  size_t kept = 0;
  while (from != std::string::npos && from < line.size() && line[from] != ';') {
    if (line[from] == '"') {
      const size_t end = quoted_end(line, from);
      text += line.substr(from, end - from);
      kept = text.size();
      from = end;
    } else {
      text += line[from++];
    }
  }
  while (text.size() > kept && text.back() == ' ') text.pop_back();

  std::string collapsed;
  for (size_t at = 0; at < text.size();) {
    if (text[at] == '"') {
      const size_t end = quoted_end(text, at);
      collapsed += text.substr(at, end - at);
      at = end;
    } else {
      if (!(text[at] == ' ' && !collapsed.empty() && collapsed.back() == ' ' && at > 0 &&
            text[at - 1] == ' ')) {
        collapsed += text[at];
      }
      ++at;
    }
  }

  std::string dropped;
  for (size_t at = 0; at < collapsed.size();) {
    if (collapsed[at] == '"') {
      const size_t end = quoted_end(collapsed, at);
      dropped += collapsed.substr(at, end - at);
      at = end;
      continue;
    }
    if (collapsed[at] == ' ' && ((!dropped.empty() && is_operator(dropped.back())) ||
                                 (at + 1 < collapsed.size() && is_operator(collapsed[at + 1])))) {
      ++at;
      continue;
    }
    dropped += collapsed[at++];
  }
  return dropped;
}

// A full strip line: no leading blank, and outside quoted text no ';' and no two
// blanks in a row.
void check_stripped(const std::string& out) {
  require(out.empty() || out[0] != ' ', "a stripped line has no leading blank");
  for (size_t i = 0; i < out.size();) {
    if (out[i] == '"') {
      i = quoted_end(out, i);
      continue;
    }
    require(out[i] != ';', "a stripped line has no comment");
    require(!(out[i] == ' ' && i + 1 < out.size() && out[i + 1] == ' '),
            "a stripped line has no two blanks in a row outside quotes");
    ++i;
  }
}

// The token that a statement line begins with in token strip or prefix strip.
void check_token(const Line& line, const std::string& out, Form form, uint8_t sub_code) {
  const auto first = out.empty() ? 0 : static_cast<uint8_t>(out[0]);
  const auto second = out.size() < 2 ? 0 : static_cast<uint8_t>(out[1]);
  if (line.code == kSetCode && form == Form::kToken) {
    if (sub_code < 109) {
      require(first == 0xFF && second == static_cast<uint8_t>(256 - sub_code),
              "a SET line begins with its option token");
    }
  } else if (line.code < 178) {
    require(first == 0xFE && second == static_cast<uint8_t>(256 - line.code),
            "a keyword statement begins with its statement token");
  } else if (line.code == 1000 && form == Form::kPrefix) {
    require(first == 0xFC && second == 0xFF, "an N assignment begins with its prefix");
  } else if (line.code == 1001 && form == Form::kPrefix) {
    require(first == 0xFB && second == 0xFF, "an S or V assignment begins with its prefix");
  } else if (line.code == 1000 && first >= 0x80) {
    require(first == 0xFC && second >= 156, "an N assignment's token names an N variable");
  } else if (line.code == 1001 && first >= 0x80) {
    require((first == 0xFB && second >= 226) || (first == 0xFA && second >= 156),
            "an S or V assignment's token names an S or V variable");
  }
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxSource + 1) return -1;
  const auto form = static_cast<Form>(data[0] % 6);
  const bool keep = (data[0] / 6) % 2 != 0;
  const uint8_t* source = data + 1;
  const size_t source_size = size - 1;

  static const std::string folder = scratch_folder();
  static const std::string in_path = folder + "/IN.CMD";
  static const std::string out_path = folder + "/OUT.SCR";
  static const std::string dos_folder = "C:\\TMP\\" + folder.substr(5);
  static const std::string in_name = dos_folder + "\\IN.CMD";
  static const std::string out_name = dos_folder + "\\OUT.SCR";
  {
    std::FILE* file = std::fopen(in_path.c_str(), "wb");
    require(file != nullptr, "the source can be written");
    require(std::fwrite(source, 1, source_size, file) == source_size, "the source is written");
    std::fclose(file);
  }
  std::remove(out_path.c_str());

  std::vector<const char*> argv{"taviq"};
  if (kSwitches[static_cast<int>(form)] != nullptr)
    argv.push_back(kSwitches[static_cast<int>(form)]);
  if (keep) argv.push_back("/K");
  argv.push_back(in_name.c_str());
  argv.push_back(out_name.c_str());
  FakeHost fake;
  fake.set_arguments(static_cast<int>(argv.size()), argv.data());
  int exit_code = 0;
  {
    ScopedHost use(fake);
    exit_code = taviq_main();
  }
  const RunCounters counters = run_counters;
  const std::string& console = fake.out;
  // A quarter of the inputs run twice: nothing of one run may reach the next.
  if ((data[0] / 12) % 4 == 0) {
    const std::string first_out = read_file(out_path);
    std::remove(out_path.c_str());
    FakeHost again;
    again.set_arguments(static_cast<int>(argv.size()), argv.data());
    ScopedHost use(again);
    require(taviq_main() == exit_code && again.out == console && read_file(out_path) == first_out,
            "a second run of the same input gives the same console, output and exit code");
  }

  std::vector<Line> lines;
  for (const std::string& raw : read_lines(source, source_size)) lines.push_back(classify(raw));
  size_t count[5] = {};
  for (const Line& line : lines) ++count[static_cast<int>(line.kind)];

  require(counters.lines == lines.size(), "every line the reader gives is counted");
  require(counters.statements == count[static_cast<int>(Kind::kStatement)], "statements counted");
  require(counters.labels == count[static_cast<int>(Kind::kLabel)], "labels counted");
  require(counters.comments == count[static_cast<int>(Kind::kComment)], "comments counted");
  require(counters.syntax_errors >= count[static_cast<int>(Kind::kFailed)],
          "each line that fails to parse is a syntax error");
  require(counters.warnings >= count[static_cast<int>(Kind::kUnusable)],
          "each unusable TVECT is a warning");
  require(file_error == 0, "no read or write fails in the scratch folder");
  require(exit_code == (counters.syntax_errors != 0 || counters.warnings != 0 ? 1 : 0),
          "the exit code says whether anything was found");

  // The console: banner, announcements, the message block of each line, the summary.
  require(console.rfind("TAVIQ Rel 1.1 \r\nUsing file:     " + in_name +
                            "\r\nOutput file is: " + out_name + "\r\n",
                        0) == 0,
          "the run opens with the banner and both files");
  const std::string closing = "\r\nEnd of TAVIQ run.\r\n";
  require(console.size() >= closing.size() &&
              console.compare(console.size() - closing.size(), closing.size(), closing) == 0,
          "the run ends with its closing line");
  size_t at = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string block = message_block(lines[i], i + 1);
    if (block.empty()) continue;
    at = console.find(block, at);
    require(at != std::string::npos, "a failed or unusable line gets its message block in order");
    at += block.size();
  }
  require(summary_value(console, "Total input lines:      ") == counters.lines &&
              summary_value(console, "Total input statements: ") == counters.statements &&
              summary_value(console, "Total input labels:     ") == counters.labels &&
              summary_value(console, "Total input comments:   ") == counters.comments &&
              summary_value(console, "Total syntax errors:    ") == counters.syntax_errors &&
              summary_value(console, "Total semantic warnings:") == counters.warnings,
          "the summary shows the counters");
  require(summary_value(console, "Input file size:      ") == static_cast<long>(source_size),
          "the summary shows the source's size");

  // The output file: deleted after syntax errors unless /K.
  std::ifstream probe(out_path, std::ios::binary);
  const bool kept = probe.good();
  probe.close();
  require(kept == (counters.syntax_errors == 0 || keep),
          "the output survives exactly when there was no syntax error or /K was given");
  const std::string out = kept ? read_file(out_path) : std::string();
  const long reported = summary_value(console, "Output file size:     ");
  if (kept)
    require(reported == static_cast<long>(out.size()), "the summary shows the output's size");

  if (form == Form::kDump) {
    std::string records;
    for (const Line& line : lines) {
      if (line.kind != Kind::kLabel && line.kind != Kind::kStatement) continue;
      records.push_back(static_cast<char>(line.tvect.size() & 0xFF));
      records.push_back(static_cast<char>(line.tvect.size() >> 8));
      records += line.tvect;
    }
    require(reported == static_cast<long>(records.size()), "the dump's size is its records'");
    if (kept) require(out == records, "the dump is the records of the labels and statements");
    return 0;
  }
  if (!kept) return 0;

  require(out.find('\n') == std::string::npos, "a text form holds no LF");
  require(out.find('\0') == std::string::npos, "a text form holds no NUL");
  std::vector<std::string> written;
  for (size_t start = 0; start < out.size();) {
    const size_t end = out.find('\r', start);
    require(end != std::string::npos, "every written line ends with CR");
    written.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  size_t w = 0;
  for (const Line& line : lines) {
    const bool failed = line.kind == Kind::kFailed;
    const bool parsed = line.kind == Kind::kLabel || line.kind == Kind::kStatement;
    if (!failed && !(parsed && form != Form::kNone)) continue;
    require(w < written.size(),
            "each failed line, and in a form each label and statement, is written");
    const std::string& text = written[w++];
    require(text.size() <= (form == Form::kPrefix ? 258u : 256u),
            "a written line fits the line buffer");
    if (failed || form == Form::kPartial) {
      require(text == partial_strip(line.text),
              "a failed line, and each line under /1, is partially stripped");
    } else if (line.kind == Kind::kStatement && (form == Form::kToken || form == Form::kPrefix)) {
      const auto* t = reinterpret_cast<const uint8_t*>(line.tvect.data());
      const uint8_t sub = line.tvect.size() >= 8 ? static_cast<uint8_t>(word_at(t, 6)) : 0;
      check_token(line, text, form, line.code == kSetCode ? sub : 0);
    } else if (form == Form::kFull) {
      check_stripped(text);
    }
  }
  require(w == written.size(), "nothing else is written");
  return 0;
}
