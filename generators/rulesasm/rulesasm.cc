// The rule assembler and its reader. Source notation: see the top of zedera/talk.rules.

#include "generators/rulesasm/rulesasm.h"

#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

namespace {

constexpr std::string_view kSpaceToken = "(space)";
constexpr std::string_view kNoneToken = "(none)";
constexpr std::string_view kUnusedPrefix = "unused:";

struct Line {
  int number;
  std::string text;  // without its comment
  std::vector<std::string> tokens;
};

std::vector<Line> split_lines(std::string_view source) {
  std::vector<Line> lines;
  int number = 0;
  size_t start = 0;
  while (start <= source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    ++number;
    std::string text(source.substr(start, end - start));
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
    Line line{number, text, {}};
    std::istringstream words(text);
    for (std::string word; words >> word;) line.tokens.push_back(word);
    if (!line.tokens.empty()) lines.push_back(std::move(line));
    if (end == source.size()) break;
    start = end + 1;
  }
  return lines;
}

std::optional<int> parse_count(const std::string& token) {
  if (token.empty() || token.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// The context code that a digit of the notation stands for ('-' is not a digit here).
std::optional<Context> context_of_digit(char c) {
  for (const ContextCode& code : kContextCodes) {
    if (code.code != Context::NONE && code.digit == c) return code.code;
  }
  return std::nullopt;
}

class Assembler {
 public:
  Assembler(std::string_view file_name, RulesAssembly* out) : file_(file_name), out_(out) {}

  bool run(std::string_view source, std::string* error) {
    lines_ = split_lines(source);
    // The indexes come first, so that no phoneme entry stands at offset 0: a
    // reference of 0 ends a record's reference list.
    bool ok = letter_index() && digit_index() && phonemes() && letters() && end_word() &&
              digits() && at_end();
    if (!ok) {
      *error = error_;
      return false;
    }
    if (out_->bytes.size() > 0xFFFF)
      return fail(lines_.back().number, "table exceeds 65535 bytes", error);
    fill_indexes();
    out_->layout.size = static_cast<uint16_t>(out_->bytes.size());
    return true;
  }

 private:
  bool fail(int line, const std::string& message, std::string* error = nullptr) {
    error_ = file_ + ":" + std::to_string(line) + ": " + message;
    if (error) *error = error_;
    return false;
  }
  bool fail_at_end(const std::string& message) {
    return fail(lines_.empty() ? 1 : lines_.back().number, message);
  }
  const Line* peek() const { return next_ < lines_.size() ? &lines_[next_] : nullptr; }
  bool at_keyword(std::string_view keyword) const {
    const Line* line = peek();
    return line && line->tokens[0] == keyword;
  }
  uint16_t here() const { return static_cast<uint16_t>(out_->bytes.size()); }
  void byte(uint8_t value) { out_->bytes.push_back(value); }
  void word(uint16_t value) {
    byte(static_cast<uint8_t>(value & 0xFF));
    byte(static_cast<uint8_t>(value >> 8));
  }
  void note(const Line& line) { out_->notes.push_back({here(), line.number, line.text}); }
  // A section header "keyword N"; gives N.
  bool header(std::string_view keyword, int expected_tokens, std::optional<int>* count) {
    const Line* line = peek();
    if (!line) return fail_at_end("missing '" + std::string(keyword) + "'");
    if (line->tokens[0] != keyword)
      return fail(line->number,
                  "expected '" + std::string(keyword) + "', found '" + line->tokens[0] + "'");
    if (static_cast<int>(line->tokens.size()) != expected_tokens)
      return fail(line->number, "'" + std::string(keyword) + "' takes " +
                                    std::to_string(expected_tokens - 1) + " operand(s)");
    if (count) {
      *count = parse_count(line->tokens.back());
      if (!*count) return fail(line->number, "bad count '" + line->tokens.back() + "'");
    }
    ++next_;
    return true;
  }

  bool phonemes() {
    std::optional<int> count;
    const Line* head = peek();
    if (!header("phonemes", 2, &count)) return false;
    out_->layout.phoneme_table = here();
    note(*head);
    int place = 0;
    while (peek() && !at_keyword("letter")) {
      const Line& line = lines_[next_++];
      if (line.tokens.size() != 3) return fail(line.number, "a phoneme is: place name code");
      if (parse_count(line.tokens[0]) != place)
        return fail(line.number,
                    "phoneme place " + line.tokens[0] + " should be " + std::to_string(place));
      std::string name = line.tokens[1] == kSpaceToken ? " " : line.tokens[1];
      std::string code = line.tokens[2] == kSpaceToken ? " " : line.tokens[2];
      if (name.empty() || name.size() > kMaxPhonemeNameLength)
        return fail(line.number, "phoneme name must have 1 to 5 characters");
      if (code.empty() || code.size() > kMaxDriverCodeLength)
        return fail(line.number, "driver code must have 1 or 2 characters");
      if (codes_.count(code)) return fail(line.number, "driver code '" + code + "' used twice");
      if (here() == 0) return fail(line.number, "a phoneme entry at offset 0 cannot be referenced");
      codes_[code] = here();
      note(line);
      byte(static_cast<uint8_t>(name.size()));
      for (char c : name) byte(static_cast<uint8_t>(c));
      byte(static_cast<uint8_t>(code.size()));
      for (char c : code) byte(static_cast<uint8_t>(c));
      ++place;
    }
    if (place != *count)
      return fail(head->number, "phonemes says " + std::to_string(*count) + " entries, found " +
                                    std::to_string(place));
    out_->phoneme_count = static_cast<uint16_t>(place);
    return true;
  }

  // One record: place pattern context phonemes... [unused:N]. first_place is the
  // place the line must carry; pattern_check validates the pattern.
  bool record(const Line& line, const std::string& want_place, char first_char, bool digit) {
    const auto& t = line.tokens;
    if (t.size() < 4) return fail(line.number, "a rule is: place pattern context phonemes");
    if (t[0] != want_place)
      return fail(line.number, "rule place " + t[0] + " should be " + want_place);
    const std::string& pattern = t[1];
    if (pattern.empty() || pattern.size() > kMaxPatternLength)
      return fail(line.number, "pattern must have 1 to 6 characters");
    if (digit) {
      if (pattern.size() != 1 || pattern[0] != first_char)
        return fail(line.number, "digit record's pattern must be " + std::string(1, first_char));
    } else {
      for (char c : pattern)
        if (!is_upper(c)) return fail(line.number, "pattern must be upper-case letters");
      if (pattern[0] != first_char)
        return fail(line.number,
                    "pattern of letter " + std::string(1, first_char) + " must begin with it");
    }
    std::vector<uint8_t> context;
    if (t[2] == "-") {
      context.push_back(static_cast<uint8_t>(Context::NONE));
    } else {
      if (t[2].size() > kMaxContextLength)
        return fail(line.number, "context must have 1 to 3 bytes");
      for (char c : t[2]) {
        if (std::optional<Context> code = context_of_digit(c))
          context.push_back(static_cast<uint8_t>(*code));
        else if (is_upper(c))
          context.push_back(static_cast<uint8_t>(c));
        else
          return fail(line.number,
                      "context byte '" + std::string(1, c) + "' is not a code 1-5 or a letter");
      }
    }
    std::vector<uint16_t> references;
    size_t unused = 0;
    size_t end = t.size();
    if (t.back().rfind(kUnusedPrefix, 0) == 0) {
      std::optional<int> count = parse_count(t.back().substr(kUnusedPrefix.size()));
      if (!count || *count < 1 || *count > 16)
        return fail(line.number, "bad unused byte count '" + t.back() + "'");
      unused = static_cast<size_t>(*count);
      --end;
    }
    if (end == 4 && t[3] == kNoneToken) {
      // an empty reference list
    } else {
      for (size_t i = 3; i < end; ++i) {
        std::string code = t[i] == kSpaceToken ? " " : t[i];
        if (t[i] == kNoneToken) return fail(line.number, "(none) must stand alone");
        auto found = codes_.find(code);
        if (found == codes_.end()) return fail(line.number, "unknown driver code '" + t[i] + "'");
        references.push_back(found->second);
      }
      if (references.empty()) return fail(line.number, "no phonemes; write (none)");
      if (references.size() > kMaxPhonemeReferences) return fail(line.number, "at most 4 phonemes");
    }
    size_t length =
        2 + 1 + pattern.size() + 1 + context.size() + 2 * references.size() + 2 + unused;
    note(line);
    word(static_cast<uint16_t>(length));
    byte(static_cast<uint8_t>(pattern.size()));
    for (char c : pattern) byte(static_cast<uint8_t>(c));
    byte(static_cast<uint8_t>(context.size()));
    for (uint8_t c : context) byte(c);
    for (uint16_t r : references) word(r);
    word(0);
    for (size_t i = 0; i < unused; ++i) byte(0);
    return true;
  }

  bool letters() {
    out_->layout.letter_records = here();
    for (int letter = 0; letter < kLetterCount; ++letter) {
      const char name = static_cast<char>('A' + letter);
      const Line* head = peek();
      std::optional<int> count;
      if (!header("letter", 3, &count)) return false;
      if (head->tokens[1] != std::string(1, name))
        return fail(head->number,
                    "expected letter " + std::string(1, name) + ", found " + head->tokens[1]);
      letter_starts_[static_cast<size_t>(letter)] = here();
      int place = 0;
      while (peek() && !at_keyword("letter") && !at_keyword("end") && !at_keyword("digits")) {
        const Line& line = lines_[next_++];
        if (!record(line, std::to_string(place + 1), name, false)) return false;
        ++place;
      }
      if (place == 0) return fail(head->number, "letter " + std::string(1, name) + " has no rules");
      if (place != *count)
        return fail(head->number, "letter " + std::string(1, name) + " says " +
                                      std::to_string(*count) + " rules, found " +
                                      std::to_string(place));
      out_->records_per_letter[static_cast<size_t>(letter)] = static_cast<uint16_t>(place);
      out_->letter_record_count = static_cast<uint16_t>(out_->letter_record_count + place);
    }
    return true;
  }

  bool end_word() {
    const Line* line = peek();
    if (!header("end", 1, nullptr)) return false;
    out_->layout.end_word = here();
    note(*line);
    word(0);
    return true;
  }

  bool digits() {
    const Line* head = peek();
    std::optional<int> count;
    if (!header("digits", 2, &count)) return false;
    if (*count != kDigitCount) return fail(head->number, "there are 10 digit records");
    out_->layout.digit_records = here();
    for (int digit = 0; digit < kDigitCount; ++digit) {
      const Line* line = peek();
      if (!line)
        return fail(line ? line->number : lines_.back().number,
                    "missing digit " + std::to_string(digit));
      ++next_;
      const char name = static_cast<char>('0' + digit);
      digit_starts_[static_cast<size_t>(digit)] = here();
      if (!record(*line, std::string(1, name), name, true)) return false;
      if (line->tokens[2] != "-") return fail(line->number, "a digit record has the context -");
    }
    return true;
  }

  bool letter_index() {
    const Line* line = peek();
    if (!header("letter-index", 1, nullptr)) return false;
    out_->layout.letter_index = here();
    note(*line);
    for (size_t i = 0; i < kLetterCount; ++i) word(0);  // filled by fill_indexes
    return true;
  }

  bool digit_index() {
    const Line* line = peek();
    if (!header("digit-index", 1, nullptr)) return false;
    out_->layout.digit_index = here();
    note(*line);
    for (size_t i = 0; i < kDigitCount; ++i) word(0);  // filled by fill_indexes
    return true;
  }

  void fill_indexes() {
    auto put = [this](size_t at, uint16_t value) {
      out_->bytes[at] = static_cast<uint8_t>(value & 0xFF);
      out_->bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    for (size_t i = 0; i < kLetterCount; ++i)
      put(out_->layout.letter_index + 2 * i, letter_starts_[i]);
    for (size_t i = 0; i < kDigitCount; ++i)
      put(out_->layout.digit_index + 2 * i, digit_starts_[i]);
  }

  bool at_end() {
    if (const Line* line = peek())
      return fail(line->number, "unexpected '" + line->tokens[0] + "'");
    return true;
  }

  std::string file_;
  RulesAssembly* out_;
  std::vector<Line> lines_;
  size_t next_ = 0;
  std::string error_;
  std::map<std::string, uint16_t> codes_;
  std::array<uint16_t, kLetterCount> letter_starts_{};
  std::array<uint16_t, kDigitCount> digit_starts_{};
};

// --- reading bytes back ------------------------------------------------------

class Reader {
 public:
  Reader(std::span<const uint8_t> bytes, const RulesLayout& layout) : b_(bytes), l_(layout) {}

  bool run(std::string* text, std::string* error) {
    out_ << "letter-index\ndigit-index\n\n";
    bool ok = phonemes() && letters() && digits();
    if (!ok) {
      *error = error_;
      return false;
    }
    *text = out_.str();
    return true;
  }

 private:
  bool fail(size_t offset, const std::string& message) {
    char where[16];
    std::snprintf(where, sizeof where, "0x%04zx", offset);
    error_ = std::string("at ") + where + ": " + message;
    return false;
  }
  bool need(size_t offset, size_t count) {
    if (offset + count > b_.size()) return fail(offset, "runs past the end of the table");
    return true;
  }
  // The text padded with blanks to a width, on the left when right-aligned.
  static std::string column(const std::string& s, size_t width, bool right = false) {
    const std::string pad(s.size() < width ? width - s.size() : 1, ' ');
    return right ? (s.size() < width ? pad : "") + s : s + pad;
  }
  static std::string shown(const std::string& s) { return s == " " ? std::string(kSpaceToken) : s; }

  bool phonemes() {
    size_t at = l_.phoneme_table;
    std::vector<std::pair<size_t, std::string>> entries;
    while (at < l_.letter_records) {
      if (!need(at, 1)) return false;
      uint8_t n = b_[at];
      if (!need(at + 1, n + 1u)) return false;
      std::string name(b_.begin() + static_cast<long>(at) + 1,
                       b_.begin() + static_cast<long>(at) + 1 + n);
      uint8_t c = b_[at + 1 + n];
      if (!need(at + 2 + n, c)) return false;
      std::string code(b_.begin() + static_cast<long>(at) + 2 + n,
                       b_.begin() + static_cast<long>(at) + 2 + n + c);
      codes_[static_cast<uint16_t>(at)] = shown(code);
      entries.push_back({entries.size(), column(shown(name), 8) + shown(code)});
      at += 2u + n + c;
    }
    if (at != l_.letter_records) return fail(at, "phoneme table overruns the rules");
    out_ << "phonemes " << entries.size() << "\n";
    for (const auto& [place, text] : entries) {
      out_ << column(std::to_string(place), 4, true) << "  " << text << "\n";
    }
    return true;
  }

  // One record at offset; writes "place pattern context phonemes" and gives its length.
  bool record(size_t at, const std::string& place, size_t* length) {
    if (!need(at, 3)) return false;
    *length = read_word(b_, at);
    uint8_t n = b_[at + 2];
    if (!need(at + 3, n + 1u)) return false;
    std::string pattern(b_.begin() + static_cast<long>(at) + 3,
                        b_.begin() + static_cast<long>(at) + 3 + n);
    uint8_t m = b_[at + 3 + n];
    if (!need(at + 4 + n, m)) return false;
    std::string context;
    for (size_t i = 0; i < m; ++i) {
      uint8_t c = b_[at + 4 + n + i];
      if (c == 0 && i == 0 && m == 1)
        context = "-";
      else if (c > 0 && c < kContextCodes.size())
        context += kContextCodes[c].digit;
      else if (c >= 'A' && c <= 'Z')
        context += static_cast<char>(c);
      else
        return fail(at + 4 + n + i, "context byte " + std::to_string(c) + " has no notation");
    }
    size_t ref = at + 4 + n + m;
    std::string phonemes;
    for (;;) {
      if (!need(ref, 2)) return false;
      uint16_t r = read_word(b_, ref);
      ref += 2;
      if (r == 0) break;
      auto found = codes_.find(r);
      if (found == codes_.end()) return fail(ref - 2, "reference to no phoneme entry");
      phonemes += (phonemes.empty() ? "" : " ") + found->second;
    }
    if (phonemes.empty()) phonemes = kNoneToken;
    if (*length < ref - at) return fail(at, "record length shorter than its fields");
    size_t unused = *length - (ref - at);
    out_ << column(place, 4, true) << "  " << column(pattern, 8) << column(context, 6) << phonemes;
    if (unused) out_ << "  " << kUnusedPrefix << unused;
    out_ << "\n";
    return true;
  }

  bool letters() {
    size_t at = l_.letter_records;
    for (int letter = 0; letter < kLetterCount; ++letter) {
      const char name = static_cast<char>('A' + letter);
      size_t index_at = l_.letter_index + 2u * static_cast<size_t>(letter);
      if (!need(index_at, 2)) return false;
      if (read_word(b_, index_at) != at)
        return fail(index_at,
                    std::string("letter index of ") + name + " does not lead to its first record");
      std::ostringstream rules;
      std::swap(rules, out_);
      int place = 0;
      for (;;) {
        if (!need(at, 2)) return false;
        if (read_word(b_, at) == 0) break;
        if (!need(at, 4)) return false;
        if (b_[at + 3] != name) break;
        size_t length = 0;
        if (!record(at, std::to_string(++place), &length)) return false;
        at += length;
      }
      std::swap(rules, out_);
      if (place == 0) return fail(at, std::string("no records for letter ") + name);
      out_ << "\nletter " << name << " " << place << "\n" << rules.str();
    }
    if (at != l_.end_word || read_word(b_, at) != 0) return fail(at, "end word missing");
    out_ << "end\n";
    return true;
  }

  bool digits() {
    out_ << "\ndigits " << kDigitCount << "\n";
    size_t at = l_.end_word + 2u;
    if (at != l_.digit_records) return fail(at, "digit records do not follow the end word");
    for (int digit = 0; digit < kDigitCount; ++digit) {
      size_t index_at = l_.digit_index + 2u * static_cast<size_t>(digit);
      if (!need(index_at, 2)) return false;
      if (read_word(b_, index_at) != at)
        return fail(index_at,
                    "digit index of " + std::to_string(digit) + " does not lead to its record");
      size_t length = 0;
      if (!record(at, std::to_string(digit), &length)) return false;
      at += length;
    }
    if (at != l_.size) return fail(at, "bytes after the digit records");
    return true;
  }

  std::span<const uint8_t> b_;
  RulesLayout l_;
  std::ostringstream out_;
  std::string error_;
  std::map<uint16_t, std::string> codes_;
};

}  // namespace

bool assemble_rules(std::string_view source, std::string_view file_name, RulesAssembly* assembly,
                    std::string* error) {
  *assembly = RulesAssembly{};
  Assembler assembler(file_name, assembly);
  return assembler.run(source, error);
}

bool dump_rules(std::span<const uint8_t> bytes, const RulesLayout& layout, std::string* text,
                std::string* error) {
  Reader reader(bytes, layout);
  return reader.run(text, error);
}

std::string rules_include(const RulesAssembly& a, std::string_view file_name) {
  std::ostringstream out;
  const RulesLayout& l = a.layout;
  out << "// Generated by rulesasm from " << file_name << ". Do not edit.\n";
  out << "// " << a.phoneme_count << " phonemes, " << a.letter_record_count << " letter records, "
      << kDigitCount << " digit records, " << l.size << " bytes.\n";
  out << "#pragma once\n\n#include <array>\n#include <cstdint>\n\n#include "
         "\"zedera/rules_format.h\"\n\n";
  out << "inline constexpr RulesLayout kRulesLayout{" << l.letter_index << ", " << l.digit_index
      << ", " << l.phoneme_table << ", " << l.letter_records << ", " << l.end_word << ", "
      << l.digit_records << ", " << l.size << "};\n";
  out << "inline constexpr std::array<uint16_t, " << kLetterCount << "> kRulesPerLetter{";
  for (size_t i = 0; i < a.records_per_letter.size(); ++i)
    out << (i ? ", " : "") << a.records_per_letter[i];
  out << "};\n\n";
  out << "inline constexpr std::array<uint8_t, " << a.bytes.size() << "> kRulesBytes{{\n";
  size_t note = 0;
  for (size_t i = 0; i < a.bytes.size();) {
    while (note < a.notes.size() && a.notes[note].offset <= i) {
      std::string text = a.notes[note].text;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      size_t first = text.find_first_not_of(' ');
      out << "    // " << file_name << ":" << a.notes[note].line << ": "
          << (first == std::string::npos ? "" : text.substr(first)) << "\n";
      ++note;
    }
    size_t stop = note < a.notes.size() ? a.notes[note].offset : a.bytes.size();
    if (stop <= i) stop = a.bytes.size();
    out << "   ";
    for (size_t column = 0; i < stop; ++i, ++column) {
      if (column == 12) {
        out << "\n   ";
        column = 0;
      }
      char hex[8];
      std::snprintf(hex, sizeof hex, " 0x%02x,", a.bytes[i]);
      out << hex;
    }
    out << "\n";
  }
  out << "}};\n";
  return out.str();
}
