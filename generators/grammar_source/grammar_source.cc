// The notation's tokenizer and a recursive-descent parser that builds the tree, with
// every check of the notation itself (values within their limits, brackets that close,
// names defined once); laying the tree out is the assembler's.
#include "generators/grammar_source/grammar_source.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace {

// A quoted character and a number both become kValue, so the parser takes either wherever a value
// is allowed. kEnd closes every token list that was read without failure.
enum class Kind { kIdent, kString, kValue, kPunct, kEnd };

struct Tok {
  Kind kind = Kind::kEnd;
  std::string text;    // identifier, punctuation, or the string's bytes
  // A number also keeps its spelling in text for messages; a quoted character sets the value
  // alone.
  uint32_t value = 0;  // kValue
  int line = 0;
  // The range is half open: end is one past the token's last byte, quotes included, so two tokens
  // touch exactly when one's end equals the other's begin.
  std::size_t begin = 0;  // offsets in the source
  std::size_t end = 0;
};

using Failure = SourceFailure;

bool is_ident_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
// A '-' may stand inside a name but not start one, so a-b is one identifier. read_number uses this
// test too, which makes 3-4 a bad value rather than two numbers.
bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9') || c == '-'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Gives -1 for a byte that is no hex digit; callers test for >= 0 before using the result.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns the source into tokens in one forward pass over pos_. The source is held as a view and
// must outlive the lexer, while tokens copy their text and can outlive both.
class Lexer {
 public:
  explicit Lexer(std::string_view source) : src_(source) {}

  // Each round skips blanks, notes where the token starts and picks a reader by its first byte.
  // The first failure ends the run. On success the list ends with a kEnd token, which the parser
  // needs in order to stop.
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
        // Reserved words come out as plain identifiers; telling them apart is left to the parser.
        t.kind = Kind::kIdent;
        while (pos_ < src_.size() && is_ident_char(src_[pos_])) t.text += src_[pos_++];
      } else if (c == '.' && pos_ + 1 < src_.size() && src_[pos_ + 1] == '.') {
        // A single '.' is no token and falls through to the error below. In 2..5 the number reader
        // stops at the first '.', so the result is value, "..", value.
        t.kind = Kind::kPunct;
        t.text = "..";
        pos_ += 2;
      } else if (std::string_view(":|()[]{}=,~").find(c) != std::string_view::npos) {
        t.kind = Kind::kPunct;
        t.text = std::string(1, c);
        ++pos_;
      } else {
        // Printable bytes are shown as themselves, others in hex. The cast to unsigned char keeps
        // a byte such as 0xE9 at two digits where char is signed; sign extension would give eight.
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
  // The one place where line_ advances, so a newline must never be consumed elsewhere. A comment
  // is skipped up to its newline, which the next round then counts.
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
    // The caller has already checked that a byte is left, so this read needs no test of its own.
    char c = src_[pos_++];
    if (c != '\\') {
      *out = c;
      return std::nullopt;
    }
    if (pos_ >= src_.size()) return Failure{line_, "unterminated string"};
    c = src_[pos_++];
    // Besides the backslash, just the quote that closes this literal may be escaped: \" in a
    // string, \' in a character.
    if (c == '\\' || c == quote) {
      *out = c;
      return std::nullopt;
    }
    // Takes exactly two hex digits: \x41 gives 4 * 16 + 1 = 65, and in \x414 the last 4 is an
    // ordinary byte. With fewer than two digits it falls through to the bad escape.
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
      // A string must close on its own line. The failure names the line it began on.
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

  // Reads exactly one byte between single quotes: '' is refused up front, and anything longer,
  // including a character of several UTF-8 bytes, fails at the closing quote test.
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
    // Going through unsigned char keeps the value in 0..255; a signed 0xFF would otherwise widen
    // to 0xFFFFFFFF.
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
        // Once past 32 bits, v is pinned at 0x100000000. The next digit multiplies that by at most
        // 16, which still fits 64 bits and is pinned again, so a number of any length stays
        // recognisably too large and cannot wrap to a small one.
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
    // Refuses 0x without digits and a number running into a word, such as 12ab. The rest of the
    // word is consumed first so that the message shows it whole.
    if (!any || (pos_ < src_.size() && is_ident_char(src_[pos_]))) {
      while (pos_ < src_.size() && is_ident_char(src_[pos_])) ++pos_;
      return Failure{t->line, "bad value " + std::string(src_.substr(start, pos_ - start))};
    }
    t->text = std::string(src_.substr(start, pos_ - start));
    // An oversized number is not a failure here. It is clamped to 0xFFFFFFFF, which lies above
    // every limit the parser passes to value(), and is refused there with "(too large)" in its
    // text.
    t->value = v > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<uint32_t>(v);
    if (v > 0xFFFFFFFF) t->text += " (too large)";
    return std::nullopt;
  }

  std::string_view src_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// Words that cannot name a node. END, CALL, GROUP, ENDGROUP and ALT have no form in a body either:
// element() refuses them at its end.
const char* const kReserved[] = {"NUMBER",    "TEXT",     "NAME_ACTION", "EMIT",   "SKIP_WORD",
                                 "RANGE",     "ACTION",   "EOL",         "ACCEPT", "GFAIL",
                                 "FAIL",      "NEVER",    "FINISH",      "NOP",    "TRACE_ON",
                                 "TRACE_OFF", "NOTE",     "BYTES",       "END",    "CALL",
                                 "GROUP",     "ENDGROUP", "ALT",         "node",   "tilde"};

// The match is exact, case included, so number is an ordinary name while NUMBER is reserved.
bool is_reserved(std::string_view word) {
  for (const char* r : kReserved) {
    if (word == r) return true;
  }
  return false;
}

// Recursive descent over the token list: run() reads declarations, parse_node() a body, and
// alternatives(), element() and group() call each other for nested brackets. Each method returns
// the first failure, and callers pass it straight up. Calls and the tilde target are stored as
// names without checking that such a node exists.
class Parser {
 public:
  // The list must not be empty: peek() subtracts one from its size.
  explicit Parser(std::vector<Tok> toks) : toks_(std::move(toks)) {}

  std::optional<SourceFailure> run(GrammarSource* g) {
    g_ = g;
    while (peek().kind != Kind::kEnd) {
      if (is_word("node")) {
        if (auto f = parse_node()) return f;
      } else if (is_word("tilde")) {
        if (auto f = parse_tilde()) return f;
      } else {
        return Failure{peek().line, "expected 'node' or 'tilde', found " + describe(peek())};
      }
    }
    if (g->nodes.empty()) return Failure{peek().line, "no node is defined"};
    return std::nullopt;
  }

 private:
  using Element = SourceElement;

  // Looking past the end gives the last token, kEnd, so callers need no bounds check.
  const Tok& peek(std::size_t ahead = 0) const {
    const std::size_t i = std::min(next_ + ahead, toks_.size() - 1);
    return toks_[i];
  }
  // The returned reference stays valid after later calls because toks_ is not changed while
  // parsing. The last token is never stepped over, so repeated calls at the end keep returning it.
  const Tok& take() {
    const Tok& t = toks_[next_];
    taken_end_ = t.end;
    if (next_ + 1 < toks_.size()) ++next_;
    return t;
  }
  // The kind is tested along with the text: the string "node" is a keyword to match, not the start
  // of a declaration.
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
  // Consumes the token when it matches and leaves it in place otherwise.
  std::optional<Failure> expect(std::string_view p) {
    if (!is_punct(p))
      return Failure{peek().line, "expected '" + std::string(p) + "', found " + describe(peek())};
    take();
    return std::nullopt;
  }

  // The limit is inclusive. On failure *out is left as it was.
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
        // A comma must be followed by another value, so (1, 2,) is refused. The empty list () gets
        // through here and is then judged by min.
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
    if (!g_->tilde.empty()) return Failure{line, "tilde is declared twice"};
    if (peek().kind != Kind::kIdent || is_reserved(peek().text)) {
      return Failure{line, "tilde needs a node name"};
    }
    g_->tilde = take().text;
    g_->tilde_line = line;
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
                                    std::to_string(g_->nodes[index_[name.text]].line) + ")"};
    }
    if (auto f = expect(":")) return f;
    // Recorded before the body is read. The index is right because bodies do not nest, so nothing
    // else joins g_->nodes before this node is pushed.
    index_[name.text] = g_->nodes.size();
    SourceNode node{name.text, name.line, {}, peek().begin, 0};
    if (auto f = alternatives("", &node.alternatives)) return f;
    // With an empty body the last token taken is the ':', which ends before begin; the max then
    // gives an empty range instead of a reversed one.
    node.end = std::max(node.begin, taken_end_);
    g_->nodes.push_back(std::move(node));
    return std::nullopt;
  }

  // A body has no closing mark: it runs until the next node or tilde, or the end of the source.
  // That works because both words are reserved and cannot be calls.
  bool ends_body() const {
    return peek().kind == Kind::kEnd || is_word("node") || is_word("tilde");
  }

  // Alternatives up to `closing` (empty: the end of the node body).
  std::optional<Failure> alternatives(std::string_view closing,
                                      std::vector<SourceAlternative>* out) {
    const int open_line = peek().line;
    for (;;) {
      // Starts as an empty range and grows with each element. An alternative may stay empty: a | |
      // b gives three, the middle one without elements, and even () gives one.
      SourceAlternative a{peek().line, {}, peek().begin, peek().begin};
      while (!is_punct("|") && !ends_body() && !is_punct(")") && !is_punct("]") && !is_punct("}")) {
        Element e;
        e.line = peek().line;
        e.begin = peek().begin;
        if (auto f = element(&e)) return f;
        e.end = taken_end_;
        a.end = e.end;
        a.elements.push_back(std::move(e));
      }
      out->push_back(std::move(a));
      if (is_punct("|")) {
        take();
        continue;
      }
      // The loop above stops at any closing bracket; here it is decided whether that bracket
      // belongs to this level. In a node body none does.
      if (closing.empty()) {
        if (ends_body()) return std::nullopt;
        return Failure{peek().line, "unbalanced '" + peek().text + "'"};
      }
      // The closing bracket is left for group() to take.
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

  // Reads a bracketed group and its repeat counts. min and max come in as the defaults for the
  // bracket, 1..1 for ( ) and 0..1 for [ ], and counts written after it replace them: ( a ) 2..3
  // gives 2 and 3. A { } has no usable default and must have counts.
  std::optional<Failure> group(std::string_view closing, bool counts_required, uint32_t min,
                               uint32_t max, Element* e) {
    take();
    e->kind = Element::Kind::kGroup;
    if (auto f = alternatives(closing, &e->alternatives)) return f;
    const int line = take().line;
    // A value here can be nothing but a count, since no element starts with a bare value.
    if (peek().kind == Kind::kValue) {
      if (auto f = value(255, &min)) return f;
      if (auto f = expect("..")) return f;
      if (auto f = value(255, &max)) return f;
    } else if (counts_required) {
      return Failure{line, "a repetition { } needs counts m..n"};
    }
    // Both counts were limited to 255 above, so the casts lose nothing.
    e->min = static_cast<uint8_t>(min);
    e->max = static_cast<uint8_t>(max);
    return std::nullopt;
  }

  // Reads WORD("..."), taking the word itself, so the caller must not have taken it.
  std::optional<Failure> counted_string(Element::Kind kind, Element* e) {
    const int line = take().line;
    if (auto f = expect("(")) return f;
    if (peek().kind != Kind::kString)
      return Failure{peek().line, "expected a string, found " + describe(peek())};
    std::string s = take().text;
    if (auto f = expect(")")) return f;
    if (s.size() > 255) return Failure{line, "string longer than 255 bytes"};
    e->kind = kind;
    e->text = std::move(s);
    return std::nullopt;
  }

  // Reads a string with optional values: "x" leaves values empty, "x" = 5 gives {5} and "x" = (1,
  // 2) gives {1, 2}. After '=' at least one value is required.
  std::optional<Failure> keyword(Element* e) {
    const Tok& t = take();
    if (t.text.size() > 255) return Failure{t.line, "keyword longer than 255 bytes"};
    e->kind = Element::Kind::kKeyword;
    e->text = t.text;
    if (is_punct("=")) {
      take();
      if (is_punct("(")) {
        if (auto f = value_list(0xFFFF, 1, &e->values)) return f;
      } else {
        uint32_t v = 0;
        if (auto f = value(0xFFFF, &v)) return f;
        e->values.push_back(v);
      }
    }
    return std::nullopt;
  }

  // Chooses the form from the current token. The line and source range of the element are set by
  // alternatives(), not here.
  std::optional<Failure> element(Element* e) {
    const Tok& t = peek();
    if (t.kind == Kind::kString) return keyword(e);
    if (is_punct("~")) {
      // Keeps the line of the first ~ alone. Lines count from 1, so 0 can mean that none was seen.
      if (g_->first_tilde_line == 0) g_->first_tilde_line = t.line;
      take();
      e->kind = Element::Kind::kTilde;
      return std::nullopt;
    }
    if (is_punct("(")) return group(")", false, 1, 1, e);
    if (is_punct("[")) return group("]", false, 0, 1, e);
    if (is_punct("{")) return group("}", true, 0, 0, e);
    if (t.kind != Kind::kIdent) return Failure{t.line, "unexpected " + describe(t)};
    const std::string word = t.text;
    const int line = t.line;
    // Any other identifier is a call, stored by name without a lookup, so a node may be used
    // before it is defined.
    if (!is_reserved(word)) {
      take();
      e->kind = Element::Kind::kCall;
      e->text = word;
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
        e->kind = Element::Kind::kSimple;
        e->op = s.op;
        return std::nullopt;
      }
    }
    if (word == "TEXT") return counted_string(Element::Kind::kText, e);
    if (word == "NOTE") return counted_string(Element::Kind::kNote, e);
    if (word == "SKIP_WORD") {
      take();
      e->kind = Element::Kind::kAction;
      // The first value tells the kinds of action apart: SKIP_WORD gives {0}, EMIT(5) gives {1, 5}
      // and RANGE(3, 4) gives {2, 3, 4}. ACTION adds nothing, so ACTION(1, 5) yields the same
      // element as EMIT(5).
      e->values = {0};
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
      e->kind = Element::Kind::kName;
      e->values = std::move(values);
      return std::nullopt;
    }
    if (word == "EMIT" || word == "RANGE" || word == "ACTION") {
      take();
      if (auto f = value_list(0xFFFF, word == "ACTION" ? 0 : 1, &values)) return f;
      if (word == "RANGE" && values.size() > 2)
        return Failure{line, "RANGE takes one or two values"};
      if (word == "EMIT") values.insert(values.begin(), 1);
      if (word == "RANGE") values.insert(values.begin(), 2);
      // Checked again after value_list() because the word put in front counts too: EMIT with 255
      // values passes there but makes 256 here.
      if (values.size() > 255) return Failure{line, "more than 255 words"};
      e->kind = Element::Kind::kAction;
      e->values = std::move(values);
      return std::nullopt;
    }
    if (word == "BYTES") {
      take();
      if (auto f = value_list(0xFF, 1, &values)) return f;
      e->kind = Element::Kind::kBytes;
      e->values = std::move(values);
      return std::nullopt;
    }
    return Failure{line, word + " is a reserved word"};
  }

  std::vector<Tok> toks_;
  std::size_t next_ = 0;
  std::size_t taken_end_ = 0;  // the end of the last token taken
  GrammarSource* g_ = nullptr;
  // Maps a node's name to its position in g_->nodes. A position stays right when the vector grows,
  // where a pointer would not.
  std::map<std::string, std::size_t, std::less<>> index_;
};

}  // namespace

// Tokenizes the whole source before parsing any of it, so a bad character near the end is reported
// ahead of a syntax error near the start. *out is reset on entry and again on failure, so a caller
// gets a complete tree or an empty one.
std::optional<SourceFailure> read_grammar_source(std::string_view source, GrammarSource* out) {
  *out = GrammarSource{};
  std::vector<Tok> toks;
  std::optional<Failure> failure = Lexer(source).run(&toks);
  if (!failure) failure = Parser(std::move(toks)).run(out);
  if (failure) *out = GrammarSource{};
  return failure;
}

// Returns a range of the source on one line: comments and runs of blanks become a single space,
// quoted parts stay as written. For example, a, a comment, a newline and | b give a | b.
std::string source_text(std::string_view source, std::size_t begin, std::size_t end) {
  end = std::min(end, source.size());
  std::string s;
  bool blank = false;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = source[i];
    if (c == '#') {
      while (i < end && source[i] != '\n') ++i;
      // The scan stopped on the newline, which the loop's own step now passes over, so the blank
      // has to be noted here.
      blank = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = true;
      continue;
    }
    // The space is written just before the next visible byte, which leaves none at the start or
    // end of the result.
    if (blank && !s.empty()) s += ' ';
    blank = false;
    s += c;
    if (c == '"' || c == '\'') {  // a string or character, escapes included, as written
      // Inside quotes, blanks and # are copied rather than treated as spacing or comments. A
      // backslash takes the next byte with it, so an escaped quote does not end the copy.
      for (++i; i < end && source[i] != c && source[i] != '\n'; ++i) {
        s += source[i];
        if (source[i] == '\\' && i + 1 < end) s += source[++i];
      }
      if (i < end && source[i] == c) s += c;
    }
  }
  return s;
}
