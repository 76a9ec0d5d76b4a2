// The grammar source notation, read by a tokenizer and a recursive-descent parser that
// emits each node's bytes directly; node references are patched once all nodes are laid out.
#include "generators/gramasm/assembler.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

enum class Kind { kIdent, kString, kValue, kPunct, kEnd };

struct Tok {
  Kind kind = Kind::kEnd;
  std::string text;    // identifier, punctuation, or the string's bytes
  uint32_t value = 0;  // kValue
  int line = 0;
  std::size_t begin = 0;  // offsets in the source
  std::size_t end = 0;
};

struct Failure {
  int line;
  std::string message;
};

bool is_ident_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9') || c == '-'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Lexer {
 public:
  explicit Lexer(std::string_view source) : src_(source) {}

  std::optional<Failure> run(std::vector<Tok>* out) {
    for (;;) {
      skip_space();
      Tok t;
      t.line = line_;
      t.begin = pos_;
      if (pos_ >= src_.size()) {
        t.kind = Kind::kEnd;
        t.end = pos_;
        out->push_back(t);
        return std::nullopt;
      }
      const char c = src_[pos_];
      if (c == '"') {
        if (auto f = read_string(&t)) return f;
      } else if (c == '\'') {
        if (auto f = read_char(&t)) return f;
      } else if (is_digit(c)) {
        if (auto f = read_number(&t)) return f;
      } else if (is_ident_start(c)) {
        t.kind = Kind::kIdent;
        while (pos_ < src_.size() && is_ident_char(src_[pos_])) t.text += src_[pos_++];
      } else if (c == '.' && pos_ + 1 < src_.size() && src_[pos_ + 1] == '.') {
        t.kind = Kind::kPunct;
        t.text = "..";
        pos_ += 2;
      } else if (std::string_view(":|()[]{}=,~").find(c) != std::string_view::npos) {
        t.kind = Kind::kPunct;
        t.text = std::string(1, c);
        ++pos_;
      } else {
        char shown[8];
        std::snprintf(shown, sizeof shown, "0x%02X", static_cast<unsigned char>(c));
        return Failure{line_, std::string("unexpected character ") +
                                  (c > ' ' && c < 0x7F ? std::string("'") + c + "'" : shown)};
      }
      t.end = pos_;
      out->push_back(t);
    }
  }

 private:
  void skip_space() {
    while (pos_ < src_.size()) {
      const char c = src_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '#') {
        while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
      } else {
        return;
      }
    }
  }

  // One byte of a quoted string or character: \x HH, \" \' \\ or the byte itself.
  std::optional<Failure> read_quoted_byte(char quote, char* out) {
    char c = src_[pos_++];
    if (c != '\\') {
      *out = c;
      return std::nullopt;
    }
    if (pos_ >= src_.size()) return Failure{line_, "unterminated string"};
    c = src_[pos_++];
    if (c == '\\' || c == quote) {
      *out = c;
      return std::nullopt;
    }
    if (c == 'x' && pos_ + 1 < src_.size() && hex_digit(src_[pos_]) >= 0 &&
        hex_digit(src_[pos_ + 1]) >= 0) {
      *out = static_cast<char>(hex_digit(src_[pos_]) * 16 + hex_digit(src_[pos_ + 1]));
      pos_ += 2;
      return std::nullopt;
    }
    return Failure{line_, std::string("bad escape \\") + c};
  }

  std::optional<Failure> read_string(Tok* t) {
    t->kind = Kind::kString;
    ++pos_;
    for (;;) {
      if (pos_ >= src_.size() || src_[pos_] == '\n') return Failure{t->line, "unterminated string"};
      if (src_[pos_] == '"') {
        ++pos_;
        return std::nullopt;
      }
      char b = 0;
      if (auto f = read_quoted_byte('"', &b)) return f;
      t->text += b;
    }
  }

  std::optional<Failure> read_char(Tok* t) {
    t->kind = Kind::kValue;
    ++pos_;
    if (pos_ >= src_.size() || src_[pos_] == '\n' || src_[pos_] == '\'') {
      return Failure{t->line, "bad character value"};
    }
    char b = 0;
    if (auto f = read_quoted_byte('\'', &b)) return f;
    if (pos_ >= src_.size() || src_[pos_] != '\'') return Failure{t->line, "bad character value"};
    ++pos_;
    t->value = static_cast<unsigned char>(b);
    return std::nullopt;
  }

  std::optional<Failure> read_number(Tok* t) {
    t->kind = Kind::kValue;
    const std::size_t start = pos_;
    uint64_t v = 0;
    bool any = false;
    if (src_[pos_] == '0' && pos_ + 1 < src_.size() &&
        (src_[pos_ + 1] == 'x' || src_[pos_ + 1] == 'X')) {
      pos_ += 2;
      while (pos_ < src_.size() && hex_digit(src_[pos_]) >= 0) {
        v = v * 16 + static_cast<uint64_t>(hex_digit(src_[pos_++]));
        if (v > 0xFFFFFFFF) v = 0x100000000;
        any = true;
      }
    } else {
      while (pos_ < src_.size() && is_digit(src_[pos_])) {
        v = v * 10 + static_cast<uint64_t>(src_[pos_++] - '0');
        if (v > 0xFFFFFFFF) v = 0x100000000;
        any = true;
      }
    }
    if (!any || (pos_ < src_.size() && is_ident_char(src_[pos_]))) {
      while (pos_ < src_.size() && is_ident_char(src_[pos_])) ++pos_;
      return Failure{t->line, "bad value " + std::string(src_.substr(start, pos_ - start))};
    }
    t->text = std::string(src_.substr(start, pos_ - start));
    t->value = v > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(v);
    if (v > 0xFFFFFFFF) t->text += " (too large)";
    return std::nullopt;
  }

  std::string_view src_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

const char* const kReserved[] = {"NUMBER",    "TEXT",     "NAME_ACTION", "EMIT",   "SKIP_WORD",
                                 "RANGE",     "ACTION",   "EOL",         "ACCEPT", "GFAIL",
                                 "FAIL",      "NEVER",    "FINISH",      "NOP",    "TRACE_ON",
                                 "TRACE_OFF", "NOTE",     "BYTES",       "END",    "CALL",
                                 "GROUP",     "ENDGROUP", "ALT",         "node",   "tilde"};

bool is_reserved(std::string_view word) {
  for (const char* r : kReserved) {
    if (word == r) return true;
  }
  return false;
}

struct Fixup {
  std::size_t node;    // index of the node holding the CALL
  std::size_t at;      // offset of the operand within that node's bytes
  std::string target;  // empty: the tilde node
  int line;
};

struct Node {
  std::string name;
  int line;
  std::vector<uint8_t> bytes;
};

class Parser {
 public:
  explicit Parser(std::vector<Tok> toks) : toks_(std::move(toks)) {}

  std::optional<Failure> run(Grammar* g) {
    while (peek().kind != Kind::kEnd) {
      if (is_word("node")) {
        if (auto f = parse_node()) return f;
      } else if (is_word("tilde")) {
        if (auto f = parse_tilde()) return f;
      } else {
        return Failure{peek().line, "expected 'node' or 'tilde', found " + describe(peek())};
      }
    }
    return finish(g);
  }

 private:
  const Tok& peek(std::size_t ahead = 0) const {
    const std::size_t i = std::min(next_ + ahead, toks_.size() - 1);
    return toks_[i];
  }
  const Tok& take() {
    const Tok& t = toks_[next_];
    if (next_ + 1 < toks_.size()) ++next_;
    return t;
  }
  bool is_word(std::string_view w, std::size_t ahead = 0) const {
    return peek(ahead).kind == Kind::kIdent && peek(ahead).text == w;
  }
  bool is_punct(std::string_view p, std::size_t ahead = 0) const {
    return peek(ahead).kind == Kind::kPunct && peek(ahead).text == p;
  }
  static std::string describe(const Tok& t) {
    switch (t.kind) {
      case Kind::kEnd:
        return "the end of the file";
      case Kind::kString:
        return "a string";
      case Kind::kValue:
        return "the value " + t.text;
      default:
        return "'" + t.text + "'";
    }
  }
  std::optional<Failure> expect(std::string_view p) {
    if (!is_punct(p))
      return Failure{peek().line, "expected '" + std::string(p) + "', found " + describe(peek())};
    take();
    return std::nullopt;
  }

  std::optional<Failure> value(uint32_t limit, uint32_t* out) {
    if (peek().kind != Kind::kValue)
      return Failure{peek().line, "expected a value, found " + describe(peek())};
    const Tok& t = take();
    if (t.value > limit) {
      char max[16];
      std::snprintf(max, sizeof max, "0x%X", limit);
      return Failure{t.line, "bad value " + t.text + " (above " + max + ")"};
    }
    *out = t.value;
    return std::nullopt;
  }

  // "(" v, v, ... ")" with at least `min` values.
  std::optional<Failure> value_list(uint32_t limit, std::size_t min, std::vector<uint32_t>* out) {
    const int line = peek().line;
    if (auto f = expect("(")) return f;
    if (!is_punct(")")) {
      for (;;) {
        uint32_t v = 0;
        if (auto f = value(limit, &v)) return f;
        out->push_back(v);
        if (!is_punct(",")) break;
        take();
      }
    }
    if (auto f = expect(")")) return f;
    if (out->size() < min) return Failure{line, "too few values"};
    if (out->size() > 255) return Failure{line, "more than 255 values"};
    return std::nullopt;
  }

  std::optional<Failure> parse_tilde() {
    const int line = take().line;
    if (!tilde_.empty()) return Failure{line, "tilde is declared twice"};
    if (peek().kind != Kind::kIdent || is_reserved(peek().text)) {
      return Failure{line, "tilde needs a node name"};
    }
    tilde_ = take().text;
    tilde_line_ = line;
    return std::nullopt;
  }

  std::optional<Failure> parse_node() {
    take();
    const Tok& name = peek();
    if (name.kind != Kind::kIdent)
      return Failure{name.line, "expected a node name, found " + describe(name)};
    if (is_reserved(name.text)) return Failure{name.line, name.text + " is a reserved word"};
    take();
    if (index_.count(name.text) != 0) {
      return Failure{name.line, "node " + name.text + " is defined twice (first at line " +
                                    std::to_string(nodes_[index_[name.text]].line) + ")"};
    }
    if (auto f = expect(":")) return f;
    index_[name.text] = nodes_.size();
    nodes_.push_back(Node{name.text, name.line, {}});
    if (auto f = alternatives("")) return f;
    out().push_back(static_cast<uint8_t>(Op::END));
    return std::nullopt;
  }

  std::vector<uint8_t>& out() { return nodes_.back().bytes; }
  void emit(Op op) { out().push_back(static_cast<uint8_t>(op)); }
  void emit_byte(uint32_t b) { out().push_back(static_cast<uint8_t>(b)); }
  void emit_word(uint32_t w) {
    out().push_back(static_cast<uint8_t>(w & 0xFF));
    out().push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
  }

  bool ends_body() const {
    return peek().kind == Kind::kEnd || is_word("node") || is_word("tilde");
  }

  // Alternatives up to `closing` (empty: the end of the node body).
  std::optional<Failure> alternatives(std::string_view closing) {
    const int open_line = peek().line;
    for (;;) {
      while (!is_punct("|") && !ends_body() && !is_punct(")") && !is_punct("]") && !is_punct("}")) {
        if (auto f = element()) return f;
      }
      if (is_punct("|")) {
        take();
        emit(Op::ALT);
        continue;
      }
      if (closing.empty()) {
        if (ends_body()) return std::nullopt;
        return Failure{peek().line, "unbalanced '" + peek().text + "'"};
      }
      if (is_punct(closing)) return std::nullopt;
      if (ends_body()) {
        return Failure{peek().line, "unbalanced brackets: '" + std::string(closing) +
                                        "' missing for the bracket opened at line " +
                                        std::to_string(open_line)};
      }
      return Failure{peek().line, "unbalanced brackets: expected '" + std::string(closing) +
                                      "', found '" + peek().text + "'"};
    }
  }

  std::optional<Failure> group(std::string_view closing, bool counts_required, uint32_t min,
                               uint32_t max) {
    take();
    emit(Op::GROUP);
    if (auto f = alternatives(closing)) return f;
    const int line = take().line;
    if (peek().kind == Kind::kValue) {
      if (auto f = value(255, &min)) return f;
      if (auto f = expect("..")) return f;
      if (auto f = value(255, &max)) return f;
    } else if (counts_required) {
      return Failure{line, "a repetition { } needs counts m..n"};
    }
    emit(Op::ENDGROUP);
    emit_byte(min);
    emit_byte(max);
    return std::nullopt;
  }

  void call(std::string target, int line) {
    emit(Op::CALL);
    fixups_.push_back(Fixup{nodes_.size() - 1, out().size(), std::move(target), line});
    emit_word(0);
  }

  // Words of an ACTION or NAME element: op, n, words.
  void counted_words(Op op, const std::vector<uint32_t>& words) {
    emit(op);
    emit_byte(static_cast<uint32_t>(words.size()));
    for (uint32_t w : words) emit_word(w);
  }

  std::optional<Failure> counted_string(Op op) {
    const int line = take().line;
    if (auto f = expect("(")) return f;
    if (peek().kind != Kind::kString)
      return Failure{peek().line, "expected a string, found " + describe(peek())};
    const std::string s = take().text;
    if (auto f = expect(")")) return f;
    if (s.size() > 255) return Failure{line, "string longer than 255 bytes"};
    emit(op);
    emit_byte(static_cast<uint32_t>(s.size()));
    for (char c : s) emit_byte(static_cast<unsigned char>(c));
    return std::nullopt;
  }

  std::optional<Failure> keyword() {
    const Tok& t = take();
    if (t.text.size() > 255) return Failure{t.line, "keyword longer than 255 bytes"};
    std::vector<uint32_t> values;
    if (is_punct("=")) {
      take();
      if (is_punct("(")) {
        if (auto f = value_list(0xFFFF, 1, &values)) return f;
      } else {
        uint32_t v = 0;
        if (auto f = value(0xFFFF, &v)) return f;
        values.push_back(v);
      }
    }
    emit(Op::KEYWORD);
    emit_byte(static_cast<uint32_t>(t.text.size()));
    for (char c : t.text) emit_byte(static_cast<unsigned char>(c));
    emit_byte(static_cast<uint32_t>(values.size()));
    for (uint32_t v : values) emit_word(v);
    return std::nullopt;
  }

  std::optional<Failure> element() {
    const Tok& t = peek();
    if (t.kind == Kind::kString) return keyword();
    if (is_punct("~")) {
      if (first_tilde_line_ == 0) first_tilde_line_ = t.line;
      call("", take().line);
      return std::nullopt;
    }
    if (is_punct("(")) return group(")", false, 1, 1);
    if (is_punct("[")) return group("]", false, 0, 1);
    if (is_punct("{")) return group("}", true, 0, 0);
    if (t.kind != Kind::kIdent) return Failure{t.line, "unexpected " + describe(t)};
    const std::string word = t.text;
    const int line = t.line;
    if (!is_reserved(word)) {
      take();
      call(word, line);
      return std::nullopt;
    }
    struct Simple {
      const char* word;
      Op op;
    };
    static constexpr Simple kSimple[] = {{"NUMBER", Op::NUMBER},     {"EOL", Op::EOL},
                                         {"ACCEPT", Op::ACCEPT},     {"GFAIL", Op::GFAIL},
                                         {"FAIL", Op::FAIL},         {"NEVER", Op::NEVER},
                                         {"FINISH", Op::FINISH},     {"NOP", Op::NOP},
                                         {"TRACE_ON", Op::TRACE_ON}, {"TRACE_OFF", Op::TRACE_OFF}};
    for (const Simple& s : kSimple) {
      if (word == s.word) {
        take();
        emit(s.op);
        return std::nullopt;
      }
    }
    if (word == "TEXT") return counted_string(Op::TEXT);
    if (word == "NOTE") return counted_string(Op::NOTE);
    if (word == "SKIP_WORD") {
      take();
      counted_words(Op::ACTION, {0});
      return std::nullopt;
    }
    std::vector<uint32_t> values;
    if (word == "NAME_ACTION") {
      const Tok& name = take();
      // Words follow only when the bracket is written against the word; a bracket
      // after a blank opens a group.
      if (is_punct("(") && peek().begin == name.end) {
        if (auto f = value_list(0xFFFF, 0, &values)) return f;
      }
      counted_words(Op::NAME, values);
      return std::nullopt;
    }
    if (word == "EMIT" || word == "RANGE" || word == "ACTION") {
      take();
      if (auto f = value_list(0xFFFF, word == "ACTION" ? 0 : 1, &values)) return f;
      if (word == "RANGE" && values.size() > 2)
        return Failure{line, "RANGE takes one or two values"};
      if (word == "EMIT") values.insert(values.begin(), 1);
      if (word == "RANGE") values.insert(values.begin(), 2);
      if (values.size() > 255) return Failure{line, "more than 255 words"};
      counted_words(Op::ACTION, values);
      return std::nullopt;
    }
    if (word == "BYTES") {
      take();
      if (auto f = value_list(0xFF, 1, &values)) return f;
      for (uint32_t b : values) emit_byte(b);
      return std::nullopt;
    }
    return Failure{line, word + " is a reserved word"};
  }

  std::optional<Failure> finish(Grammar* g) {
    if (nodes_.empty()) return Failure{peek().line, "no node is defined"};
    std::vector<std::size_t> offsets;
    std::size_t total = 0;
    for (const Node& n : nodes_) {
      if (total > 0xFFFF) {
        char at[24];
        std::snprintf(at, sizeof at, "0x%zX", total);
        return Failure{n.line,
                       "node " + n.name + " would start at offset " + at + ", above 0xFFFF"};
      }
      offsets.push_back(total);
      total += n.bytes.size();
    }
    std::size_t tilde_node = 0;
    if (!tilde_.empty()) {
      auto it = index_.find(tilde_);
      if (it == index_.end())
        return Failure{tilde_line_, "tilde node " + tilde_ + " is not defined"};
      tilde_node = it->second;
    } else if (first_tilde_line_ != 0) {
      return Failure{first_tilde_line_, "~ is used but no tilde node is declared"};
    }
    for (const Fixup& f : fixups_) {
      std::size_t target = tilde_node;
      if (!f.target.empty()) {
        auto it = index_.find(f.target);
        if (it == index_.end()) return Failure{f.line, "node " + f.target + " is not defined"};
        target = it->second;
      }
      std::vector<uint8_t>& bytes = nodes_[f.node].bytes;
      bytes[f.at] = static_cast<uint8_t>(offsets[target] & 0xFF);
      bytes[f.at + 1] = static_cast<uint8_t>(offsets[target] >> 8);
    }
    g->bytes.clear();
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      g->bytes.insert(g->bytes.end(), nodes_[i].bytes.begin(), nodes_[i].bytes.end());
      g->nodes.emplace_back(nodes_[i].name, static_cast<uint16_t>(offsets[i]));
    }
    g->tilde = tilde_;
    g->ok = true;
    return std::nullopt;
  }

  std::vector<Tok> toks_;
  std::size_t next_ = 0;
  std::vector<Node> nodes_;
  std::map<std::string, std::size_t, std::less<>> index_;
  std::vector<Fixup> fixups_;
  std::string tilde_;
  int tilde_line_ = 0;
  int first_tilde_line_ = 0;
};

std::string hex(uint32_t v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", digits, v);
  return buf;
}

std::string quoted(std::span<const uint8_t> bytes) {
  std::string s = "\"";
  for (uint8_t b : bytes) {
    if (b == '"' || b == '\\') {
      s += '\\';
      s += static_cast<char>(b);
    } else if (b >= 0x20 && b < 0x7F) {
      s += static_cast<char>(b);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      s += buf;
    }
  }
  return s + "\"";
}

uint16_t word(std::span<const uint8_t> t, std::size_t at) {
  return static_cast<uint16_t>(t[at] | t[at + 1] << 8);
}

std::string words_text(std::span<const uint8_t> t, std::size_t at, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += " " + hex(word(t, at + 2 * i), 4);
  return s;
}

std::string element_text(std::span<const uint8_t> t, std::size_t at,
                         const std::map<uint16_t, std::string>& names) {
  const Op op = static_cast<Op>(t[at]);
  std::string s = kOps[t[at]].name;
  switch (op) {
    case Op::TEXT:
    case Op::NOTE:
      return s + " " + quoted(t.subspan(at + 2, t[at + 1]));
    case Op::NAME:
      return s + words_text(t, at + 2, t[at + 1]);
    case Op::KEYWORD: {
      const std::size_t n = t[at + 1];
      s += " " + quoted(t.subspan(at + 2, n));
      const std::size_t m = t[at + 2 + n];
      if (m > 0) s += " =" + words_text(t, at + 3 + n, m).substr(1);
      return s;
    }
    case Op::ACTION: {
      const std::size_t n = t[at + 1];
      if (n == 0) return s + " (no words)";
      const uint16_t w0 = word(t, at + 2);
      if (w0 == 0 && n == 1) return s + " SKIP_WORD";
      if (w0 == 1) return s + " EMIT" + words_text(t, at + 4, n - 1);
      if (w0 == 2 && (n == 2 || n == 3)) {
        std::string r = s + " RANGE";
        for (std::size_t i = 1; i < n; ++i) {
          const uint16_t c = word(t, at + 2 + 2 * i);
          r += (c > 0x20 && c < 0x7F) ? std::string(" '") + static_cast<char>(c) + "'"
                                      : " " + hex(c, 4);
        }
        return r;
      }
      return s + words_text(t, at + 2, n);
    }
    case Op::ENDGROUP:
      return s + " " + std::to_string(t[at + kEndgroupMin]) + ".." +
             std::to_string(t[at + kEndgroupMax]);
    case Op::CALL: {
      const uint16_t target = word(t, at + 1);
      auto it = names.find(target);
      return s + " " + (it != names.end() ? it->second + " " : std::string()) + "@" +
             hex(target, 4);
    }
    default:
      return s;
  }
}

}  // namespace

std::string quoted_bytes(std::span<const uint8_t> bytes) { return quoted(bytes); }

uint16_t Grammar::offset(std::string_view name) const {
  for (const auto& [n, at] : nodes) {
    if (n == name) return at;
  }
  return 0xFFFF;
}

Grammar assemble_grammar(std::string_view source, std::string* error, std::string_view file_name) {
  Grammar g;
  std::vector<Tok> toks;
  std::optional<Failure> failure = Lexer(source).run(&toks);
  if (!failure) failure = Parser(std::move(toks)).run(&g);
  if (failure) {
    g = Grammar{};
    if (error != nullptr) {
      *error =
          std::string(file_name) + ":" + std::to_string(failure->line) + ": " + failure->message;
    }
  }
  return g;
}

OpCounts count_ops(std::span<const uint8_t> table) {
  OpCounts c;
  std::size_t at = 0;
  std::size_t depth = 0;
  while (at < table.size()) {
    std::size_t size = 0;
    if (!element_size(table, at, &size)) {
      c.clean = false;
      return c;
    }
    const Op op = static_cast<Op>(table[at]);
    ++c.per_op[table[at]];
    if (op == Op::GROUP) ++depth;
    if (op == Op::ENDGROUP && depth > 0) --depth;
    if (op == Op::END && depth == 0) ++c.nodes;
    at += size;
  }
  return c;
}

std::string format_inc(std::span<const uint8_t> table, std::string_view source_name) {
  std::string s = "// Generated by gramasm from " + std::string(source_name) + ". Do not edit.\n";
  const OpCounts c = count_ops(table);
  s += "// " + std::to_string(c.nodes) + " nodes, " + std::to_string(table.size()) + " bytes\n";
  std::string line = "//";
  for (std::size_t i = 0; i < kOpCount; ++i) {
    const std::string item = std::string(" ") + kOps[i].name + " " + std::to_string(c.per_op[i]);
    if (line.size() + item.size() > 90) {
      s += line + "\n";
      line = "//";
    }
    line += item;
  }
  s += line + "\n";
  for (std::size_t i = 0; i < table.size(); ++i) {
    s += hex(table[i], 2);
    s += ",";
    s += (i % 16 == 15 || i + 1 == table.size()) ? "\n" : " ";
  }
  return s;
}

bool parse_inc(std::string_view inc, std::vector<uint8_t>* bytes, std::string* error) {
  bytes->clear();
  int line = 1;
  std::size_t i = 0;
  while (i < inc.size()) {
    const char c = inc[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
      ++i;
    } else if (c == '/' && i + 1 < inc.size() && inc[i + 1] == '/') {
      while (i < inc.size() && inc[i] != '\n') ++i;
    } else if (is_digit(c)) {
      std::size_t end = i;
      while (end < inc.size() && is_ident_char(inc[end])) ++end;
      const std::string text(inc.substr(i, end - i));
      char* stop = nullptr;
      const unsigned long v = std::strtoul(text.c_str(), &stop, 0);
      if (*stop != '\0' || v > 0xFF) {
        *error = "line " + std::to_string(line) + ": bad byte " + text;
        return false;
      }
      bytes->push_back(static_cast<uint8_t>(v));
      i = end;
    } else {
      *error = "line " + std::to_string(line) + ": unexpected character";
      return false;
    }
  }
  return true;
}

std::string dump_table(std::span<const uint8_t> table,
                       const std::vector<std::pair<std::string, uint16_t>>& nodes) {
  std::map<uint16_t, std::string> names;
  for (const auto& [name, at] : nodes) names[at] = name;
  std::string s;
  std::size_t at = 0;
  std::size_t depth = 0;
  bool node_start = true;
  while (at < table.size()) {
    if (node_start) {
      auto it = names.find(static_cast<uint16_t>(at));
      s += "node " + (it != names.end() ? it->second + " " : std::string()) + "@" +
           hex(static_cast<uint32_t>(at), 4) + "\n";
      node_start = false;
    }
    std::size_t size = 0;
    if (!element_size(table, at, &size)) {
      s += "  " + hex(static_cast<uint32_t>(at), 4) + "  ?? " + hex(table[at], 2) + "\n";
      ++at;
      continue;
    }
    const Op op = static_cast<Op>(table[at]);
    if (op == Op::ENDGROUP && depth > 0) --depth;
    const std::size_t indent = (op == Op::ALT && depth > 0) ? depth - 1 : depth;
    s += "  " + hex(static_cast<uint32_t>(at), 4) + "  " + std::string(2 * indent, ' ') +
         element_text(table, at, names) + "\n";
    if (op == Op::GROUP) ++depth;
    if (op == Op::END && depth == 0) node_start = true;
    at += size;
  }
  return s;
}
