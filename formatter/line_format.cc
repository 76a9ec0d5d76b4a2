// The canonical layout of one line and its proof: the new line must give the same
// token vector and the same full-strip text as the line as written, or it is not used.
#include "formatter/line_format.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "compiler/state.h"
#include "compiler/writer.h"
#include "formatter/keyword_spelling.h"
#include "grammar/engine.h"
#include "grammar/script_grammar.h"
#include "grammar/statements.h"

namespace formatter {
namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kTab = 9;
constexpr uint8_t kQuote = '"';
constexpr uint8_t kBackquote = '`';
constexpr uint8_t kComment = ';';
constexpr uint16_t kLabelCode = 0;

// The characters whose neighbouring blanks full strip drops: the layout may place
// blanks beside them freely. Beside any other character a blank is kept or not.
constexpr std::string_view kOperators = "=+-/*\\^&|~,";

// What a character is to the layout: one table lookup for all of it.
enum CharClass : uint8_t {
  kIsBlank = 1,
  kIsQuote = 2,
  kIsComment = 4,
  kIsOperator = 8,
  kIsKeywordChar = 16,  // as the grammar's skip-word swallows them: letters, digits, '_'
  kIsTabOrNul = 32,     // what taviq's reader does not take as it stands
  kIsEnd = 64,          // the NUL after a line read as taviq reads it (it holds none)
};
// A run of other characters (a word) ends before any of these.
constexpr uint8_t kEndsWord = kIsBlank | kIsQuote | kIsComment | kIsOperator | kIsEnd;

constexpr std::array<uint8_t, 256> make_classes() {
  std::array<uint8_t, 256> classes{};
  classes[kBlank] = kIsBlank;
  classes[kQuote] = kIsQuote;
  classes[kComment] = kIsComment;
  for (const char ch : kOperators) classes[static_cast<uint8_t>(ch)] |= kIsOperator;
  for (unsigned ch = 0; ch < 256; ++ch) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
        ch == '_') {
      classes[ch] |= kIsKeywordChar;
    }
  }
  classes[kTab] |= kIsTabOrNul;
  classes[0] |= kIsTabOrNul | kIsEnd;
  return classes;
}
constexpr std::array<uint8_t, 256> kClasses = make_classes();

constexpr uint8_t fold(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - 32) : ch;
}

constexpr bool is_keyword_char(uint8_t ch) { return (kClasses[ch] & kIsKeywordChar) != 0; }

// statement_facts() without its walk of the whole catalogue for the codes past the
// table (assignments, the IF and ELSE with a statement): those stand after it, in
// the order stmtcat gives.
const StatementFacts* facts_of(uint16_t code) {
  if (code < kStatementTableSize) return &kStatementCatalogue[code];
  for (size_t i = kStatementTableSize; i < std::size(kStatementCatalogue); ++i) {
    if (kStatementCatalogue[i].code == code) return &kStatementCatalogue[i];
  }
  return nullptr;
}

// A line as taviq reads it: tabs expanded, at most kMaxLineChars characters.
struct LineText {
  // NUL-terminated, and eight bytes past any character readable as one word.
  std::array<uint8_t, kMaxLineChars + 1 + 8> bytes;
  uint16_t length;
};

// What the compiler makes of a line: the parse's token vector and the full-strip text,
// the latter made only when a layout must be proven against it.
struct Meaning {
  bool parsed;
  bool stripped;
  uint16_t tvect_length;
  std::array<uint8_t, kTvectCapacity> tvect;
  uint16_t strip_length;
  std::array<uint8_t, kMaxLineChars> strip;
};

// Whether any of the eight bytes of `word` is a tab or a NUL: a byte is zero where
// (b - 1) & ~b has its high bit, and no carry makes that so for a nonzero byte below
// the first zero one, so the test is exact for "any".
constexpr bool has_tab_or_nul(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  const uint64_t tabs = word ^ (kOnes * kTab);
  return ((((word - kOnes) & ~word) | ((tabs - kOnes) & ~tabs)) & kHighs) != 0;
}

// Copies a line of no tab and no NUL into line->bytes, eight bytes at a time, the last
// eight overlapping those before them; false, with nothing promised of line->bytes,
// when it holds a tab or a NUL.
bool copy_plain(const uint8_t* begin, size_t size, uint8_t* to) {
  if (size < 8) {
    for (size_t i = 0; i < size; ++i) {
      if ((kClasses[begin[i]] & kIsTabOrNul) != 0) return false;
      to[i] = begin[i];
    }
    return true;
  }
  uint64_t word = 0;
  for (size_t i = 0; i + 8 <= size; i += 8) {
    std::memcpy(&word, begin + i, 8);
    if (has_tab_or_nul(word)) return false;
    std::memcpy(to + i, &word, 8);
  }
  std::memcpy(&word, begin + size - 8, 8);
  if (has_tab_or_nul(word)) return false;
  std::memcpy(to + size - 8, &word, 8);
  return true;
}

// Expands tabs as taviq's reader does. False when the line is not one line to taviq:
// longer than kMaxLineChars once expanded, or holding a NUL.
bool read_as_taviq(std::span<const uint8_t> raw, LineText* line, bool plain = false) {
  if (raw.size() > kMaxLineChars) return false;  // a tab only lengthens it
  if (plain) {                                   // no tab and no NUL, as the caller knows
    std::memcpy(line->bytes.data(), raw.data(), raw.size());
    line->bytes[raw.size()] = 0;
    line->length = static_cast<uint16_t>(raw.size());
    return true;
  }
  if (copy_plain(raw.data(), raw.size(), line->bytes.data())) {
    line->bytes[raw.size()] = 0;
    line->length = static_cast<uint16_t>(raw.size());
    return true;
  }
  uint16_t length = 0;
  for (const uint8_t ch : raw) {
    if (ch == 0) return false;
    unsigned blanks = ch == kTab ? 8u - length % 8u : 1u;
    if (length + blanks > kMaxLineChars) return false;
    for (; blanks > 0; --blanks) line->bytes[length++] = ch == kTab ? kBlank : ch;
  }
  line->bytes[length] = 0;
  line->length = length;
  return true;
}

uint16_t head_code(const Meaning& m) {
  if (m.tvect_length < 4) return 0;
  return static_cast<uint16_t>(m.tvect[2] | (m.tvect[3] << 8));
}

uint16_t set_sub_code(const Meaning& m) {
  if (m.tvect_length < 8 || m.tvect[4] != 0x05 || m.tvect[5] != 0x01) return 0;
  return static_cast<uint16_t>(m.tvect[6] | (m.tvect[7] << 8));
}

// Leading words full strip cuts, as the writer takes them from the catalogue.
unsigned strip_words(const Meaning& m) {
  const uint16_t code = head_code(m);
  if (code == kSet) {
    const SetOptionFacts* option = set_option_facts(set_sub_code(m));
    return option != nullptr ? option->words : 0;
  }
  return code < kStatementTableSize ? kStatementCatalogue[code].words : 0;
}

// Parses the line; its strip text is not made yet.
void parse_meaning(const LineText& line, Meaning* m) {
  uint16_t result = 0;
  static const GrammarDescriptor& grammar = script_grammar();  // looked up once
  m->parsed =
      PARSE_STATEMENT(line.bytes.data(), m->tvect.data(), kTvectCapacity, grammar, 0, &result);
  m->tvect_length = m->parsed ? std::min(result, kTvectCapacity) : 0;
  m->stripped = false;
  m->strip_length = 0;
}

// Strips a parsed line as taviq /S writes it.
void strip_meaning(const LineText& line, Meaning* m) {
  m->stripped = true;
  m->strip_length = 0;
  if (!m->parsed) return;
  std::copy_n(line.bytes.begin(), line.length + 1u, line_buffer.begin());
  const uint16_t code = head_code(*m);
  if (code == kCommentCode) return;  // never written
  const uint16_t length =
      code == kLabelCode ? COMPACT_LABEL(COMPACT_LINE()) : COMPACT_LINE(strip_words(*m));
  m->strip_length = std::min(length, kMaxLineChars);
  std::copy_n(line_buffer.begin(), m->strip_length, m->strip.begin());
}

// The same meaning. The first `folded` words of the strip text are keywords whose
// letter case the layout may have changed (the grammar folds it); every other byte,
// and the token vector, must be equal.
bool same_meaning(const Meaning& a, const Meaning& b, uint16_t folded_words) {
  if (!a.parsed || !b.parsed || a.tvect_length != b.tvect_length) return false;
  if (!std::equal(a.tvect.begin(), a.tvect.begin() + a.tvect_length, b.tvect.begin())) return false;
  if (a.strip_length != b.strip_length) return false;
  uint16_t folded = 0;
  for (uint16_t word = 0; word < folded_words; ++word) {
    if (word > 0) ++folded;  // the blank between the keywords
    while (folded < a.strip_length && is_keyword_char(a.strip[folded])) ++folded;
  }
  for (uint16_t i = 0; i < a.strip_length; ++i) {
    const bool same = i < folded ? fold(a.strip[i]) == fold(b.strip[i]) : a.strip[i] == b.strip[i];
    if (!same) return false;
  }
  return true;
}

// One piece of a statement's code: a quoted string, an operator character, or a run of
// other characters; with whether blanks stood before it.
enum class Piece : uint8_t { kWord, kQuoted, kOperator };
struct Item {
  uint16_t begin;
  uint16_t end;
  Piece kind;
  bool blank_before;
};
inline constexpr size_t kMaxItems = kMaxLineChars;

// The end of a quoted string that opens at `at`: past its closing quote, or the end of
// the text; a backquote pairs with the character after it.
uint16_t quoted_end(const LineText& line, uint16_t at) {
  uint16_t i = static_cast<uint16_t>(at + 1);
  while (i < line.length) {
    const uint8_t ch = line.bytes[i++];
    if (ch == kQuote) break;
    if (ch == kBackquote && i < line.length) ++i;
  }
  return i;
}

// The item that starts at `at`, a character of class `kind` other than a blank or ';'.
Item cut_item(const LineText& line, uint16_t at, uint8_t kind, bool blank_before) {
  Item item{at, 0, Piece::kWord, blank_before};
  if ((kind & kIsQuote) != 0) {
    item.kind = Piece::kQuoted;
    item.end = quoted_end(line, at);
  } else if ((kind & kIsOperator) != 0) {
    item.kind = Piece::kOperator;
    item.end = static_cast<uint16_t>(at + 1);
  } else {
    // The NUL at line.length (and nowhere before it) ends the run.
    const uint8_t* const bytes = line.bytes.data();
    const uint8_t* j = bytes + at + 1;
    while ((kClasses[*j] & kEndsWord) == 0) ++j;
    item.end = static_cast<uint16_t>(j - bytes);
  }
  return item;
}

// The code of the line cut into items; *comment_at is where a ';' comment starts
// outside quoted text (line.length for none). Gives the number of items.
size_t cut_items(const LineText& line, uint16_t from, std::array<Item, kMaxItems>* items,
                 uint16_t* comment_at) {
  size_t count = 0;
  bool blank = false;
  uint16_t i = from;
  *comment_at = line.length;
  const uint8_t* const bytes = line.bytes.data();
  while (i < line.length) {
    const uint8_t ch = bytes[i];
    const uint8_t kind = kClasses[ch];
    if ((kind & kIsBlank) != 0) {
      blank = true;
      ++i;
      continue;
    }
    if ((kind & kIsComment) != 0) {
      *comment_at = i;
      break;
    }
    const Item item = cut_item(line, i, kind, blank);
    if (count < kMaxItems) (*items)[count++] = item;
    i = item.end;
    blank = false;
  }
  return count;
}

bool word_is(const LineText& line, const Item& item, const char* upper) {
  const size_t n = std::strlen(upper);
  if (item.kind != Piece::kWord || static_cast<size_t>(item.end - item.begin) != n) return false;
  for (size_t k = 0; k < n; ++k) {
    if (fold(line.bytes[item.begin + k]) != static_cast<uint8_t>(upper[k])) return false;
  }
  return true;
}

// The words after which a '+' or '-' is a sign, in one table made once.
constexpr const char* kSignWords[] = {"EQ", "NE",  "LT", "LE",  "GT",
                                      "GE", "AND", "OR", "XOR", "NOT"};

// A sign rather than an operator: a '+' or '-' where no operand stands before it. The
// item is item number `at`; `before` the one before it (null for the first).
bool is_sign(const LineText& line, const Item* before, const Item& item, size_t at,
             size_t operands) {
  const uint8_t ch = line.bytes[item.begin];
  if (item.kind != Piece::kOperator || (ch != '+' && ch != '-')) return false;
  if (at <= operands || before == nullptr) return true;
  if (before->kind == Piece::kOperator) return true;
  if (before->kind == Piece::kWord && line.bytes[before->end - 1u] == '(') return true;
  for (const char* word : kSignWords) {
    if (word_is(line, *before, word)) return true;
  }
  return false;
}

// Whether a blank goes between item a (number at - 1, after `before`, null for none) and
// item b. Beside an operator the fixed rule decides (none before a comma, one after it,
// none after a sign, one around any other operator, a caret glued as written);
// elsewhere the blank stays exactly where the line had one.
// Whether the fixed rule decides the blank between items a and b: beside an operator,
// outside a label line.
inline bool rule_decides(const Item& a, const Item& b, bool canonical) {
  return canonical && (a.kind == Piece::kOperator || b.kind == Piece::kOperator);
}

// The blank between items a and b where the fixed rule decides.
bool blank_by_rule(const LineText& line, const Item* before, const Item& a, const Item& b,
                   size_t at, size_t operands) {
  // '^' is also a label character (GOTO A^B): written glued, it stays glued.
  const bool caret = (a.kind == Piece::kOperator && line.bytes[a.begin] == '^') ||
                     (b.kind == Piece::kOperator && line.bytes[b.begin] == '^');
  if (caret && !b.blank_before) return false;
  if (b.kind == Piece::kOperator && line.bytes[b.begin] == ',') return false;
  if (a.kind == Piece::kOperator && line.bytes[a.begin] == ',') return true;
  if (is_sign(line, before, a, at - 1, operands)) return false;
  return true;
}

bool blank_between(const LineText& line, const Item* before, const Item& a, const Item& b,
                   size_t at, size_t operands, bool canonical) {
  if (!rule_decides(a, b, canonical)) return b.blank_before;
  return blank_by_rule(line, before, a, b, at, operands);
}

// Writes into a line of at most kMaxLineChars; a text that does not fit marks it full.
// While what it is given is the code as written, byte for byte from its start, it only
// counts: most lines of a laid-out script are written so and need no copy, nor a
// comparison afterwards.
class LineWriter {
 public:
  explicit LineWriter(std::span<const uint8_t> written) : written_(written) {}
  void put(uint8_t ch) {
    if (mirrors_ && length_ < written_.size() && written_[length_] == ch) {
      ++length_;
      return;
    }
    put(&ch, 1);
  }
  void put(const uint8_t* from, size_t count) {
    if (mirrors_) {
      const uint8_t* const next = written_.data() + length_;
      if (count <= written_.size() - length_ &&
          (from == next || std::equal(from, from + count, next))) {
        length_ = static_cast<uint16_t>(length_ + count);
        return;
      }
      std::copy_n(written_.data(), length_, bytes_.begin());
      mirrors_ = false;
    }
    const size_t room = kMaxLineChars - length_;
    if (count > room) {
      count = room;
      full_ = true;
    }
    std::copy_n(from, count, bytes_.begin() + length_);
    length_ = static_cast<uint16_t>(length_ + count);
  }
  const uint8_t* data() const { return mirrors_ ? written_.data() : bytes_.data(); }
  uint16_t length() const { return length_; }
  bool full() const { return full_; }
  // The text is the code as written, whole. Once a byte differed it never is again:
  // nothing written is taken back.
  bool as_written() const { return mirrors_ && length_ == written_.size(); }

 private:
  std::span<const uint8_t> written_;  // at most kMaxLineChars
  std::array<uint8_t, kMaxLineChars> bytes_;
  uint16_t length_ = 0;
  bool mirrors_ = true;  // bytes_ not yet filled: the text is written_'s first length_
  bool full_ = false;
};

// Whether the text `length` characters at `text` is `keyword` as the grammar takes
// it: keyword characters only, its first ones the keyword's letters in either case,
// and no more of them unless the statement takes any longer spelling.
constexpr bool is_keyword_as_written(const uint8_t* text, size_t length, const char* keyword,
                                     size_t n, bool skips_rest) {
  if (n == 0 || length < n || (!skips_rest && length != n)) return false;
  for (size_t k = 0; k < length; ++k) {
    if (!is_keyword_char(text[k])) return false;
    if (k < n && fold(text[k]) != static_cast<uint8_t>(keyword[k])) return false;
  }
  return true;
}

// A keyword's spellings measured once from the catalogue: lengths, and whether the
// spelling the layout writes is itself taken as the keyword (then a word written so
// needs no letter by letter check).
struct Spelling {
  uint8_t length;
  bool is_keyword;
};
struct KeywordSpellings {
  uint8_t keyword_length;
  Spelling short_form;  // the keyword as the grammar matches it
  Spelling full_form;   // the catalogue's full spelling
};

constexpr size_t text_length(const char* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

constexpr Spelling measure_spelling(const char* spelling, const char* keyword, size_t n,
                                    bool skips_rest) {
  const size_t length = text_length(spelling);
  std::array<uint8_t, kMaxLineChars> bytes{};
  for (size_t k = 0; k < length && k < bytes.size(); ++k) {
    bytes[k] = static_cast<uint8_t>(spelling[k]);
  }
  return {static_cast<uint8_t>(length),
          length <= bytes.size() &&
              is_keyword_as_written(bytes.data(), length, keyword, n, skips_rest)};
}

template <typename Facts, size_t N>
constexpr std::array<KeywordSpellings, N> measure_spellings(const Facts (&catalogue)[N]) {
  std::array<KeywordSpellings, N> measured{};
  for (size_t i = 0; i < N; ++i) {
    const Facts& facts = catalogue[i];
    const size_t n = text_length(facts.keyword);
    measured[i] = {static_cast<uint8_t>(n),
                   measure_spelling(facts.keyword, facts.keyword, n, facts.skips_rest),
                   measure_spelling(full_spelling(facts), facts.keyword, n, facts.skips_rest)};
  }
  return measured;
}

constexpr auto kStatementSpellings = measure_spellings(kStatementCatalogue);
constexpr auto kSetOptionSpellings = measure_spellings(kSetOptionCatalogue);

// What the layout writes for a keyword item in the style: false when the item is not
// the keyword as written (then it is copied as it stands); else true with *spelling
// and *length the spelling to write, *spelling the item's own bytes when it is written
// so already.
template <typename Facts>
bool keyword_spelling(const LineText& line, const Item& item, const Facts& facts,
                      const KeywordSpellings& measured, KeywordStyle style,
                      const uint8_t** spelling, size_t* length) {
  const size_t n = measured.keyword_length;
  const size_t item_length = item.end - item.begin;
  if (style == KeywordStyle::kKeep || n == 0 || item.kind != Piece::kWord || item_length < n) {
    return false;
  }
  const bool full = style == KeywordStyle::kFull && facts.skips_rest;
  const char* const chosen = full ? full_spelling(facts) : facts.keyword;
  const Spelling& form = full ? measured.full_form : measured.short_form;
  const uint8_t* const text = &line.bytes[item.begin];
  // Written as the layout writes it: the usual case in a laid-out script.
  const bool as_laid_out =
      form.is_keyword && item_length == form.length && std::memcmp(text, chosen, item_length) == 0;
  if (!as_laid_out &&
      !is_keyword_as_written(text, item_length, facts.keyword, n, facts.skips_rest)) {
    return false;
  }
  *spelling = as_laid_out ? text : reinterpret_cast<const uint8_t*>(chosen);
  *length = form.length;
  return true;
}

// The keyword item `item` written in the style's spelling of the keyword, or false when
// the item is not that keyword as written (then it is copied as it stands).
template <typename Facts>
bool put_keyword(const LineText& line, const Item& item, const Facts& facts,
                 const KeywordSpellings& measured, KeywordStyle style, LineWriter* out) {
  const uint8_t* spelling = nullptr;
  size_t length = 0;
  if (!keyword_spelling(line, item, facts, measured, style, &spelling, &length)) return false;
  out->put(spelling, length);
  return true;
}

struct Layout {
  bool keywords;   // write the keywords in the chosen style
  bool canonical;  // the fixed blanks beside operators
};

// A statement or label line cut into items once, for every layout tried.
struct CutLine {
  std::array<Item, kMaxItems> items;
  size_t count;
  uint16_t comment_at;
};

// The body of a statement or label line (no indent) in one layout; *folded is set to
// the number of leading keywords it wrote in the style's spelling.
void lay_out_code(const LineText& line, const CutLine& cut, const Meaning& m,
                  const FormatOptions& options, Layout layout, LineWriter* out, uint16_t* folded) {
  const std::array<Item, kMaxItems>& items = cut.items;
  const size_t count = cut.count;
  const uint16_t comment_at = cut.comment_at;
  const uint16_t code = head_code(m);
  const StatementFacts* facts = code == kLabelCode ? nullptr : facts_of(code);
  const SetOptionFacts* option = code == kSet ? set_option_facts(set_sub_code(m)) : nullptr;
  const bool has_keyword = facts != nullptr && facts->keyword[0] != 0;
  const size_t keyword_items = has_keyword ? (option != nullptr ? 2u : 1u) : 0u;
  const bool canonical = layout.canonical && code != kLabelCode;
  *folded = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0 && blank_between(line, i > 1 ? &items[i - 2] : nullptr, items[i - 1], items[i], i,
                               keyword_items, canonical)) {
      out->put(kBlank);
    }
    const Item& item = items[i];
    bool written = false;
    if (layout.keywords && i == 0 && has_keyword) {
      written = put_keyword(line, item, *facts,
                            kStatementSpellings[static_cast<size_t>(facts - kStatementCatalogue)],
                            options.keywords, out);
    } else if (layout.keywords && i == 1 && option != nullptr) {
      written = put_keyword(line, item, *option,
                            kSetOptionSpellings[static_cast<size_t>(option - kSetOptionCatalogue)],
                            options.keywords, out);
    }
    if (!written) out->put(&line.bytes[item.begin], item.end - item.begin);
    if (written && *folded == i) *folded = static_cast<uint16_t>(i + 1);
  }
  if (comment_at < line.length) {
    uint16_t end = line.length;
    while (end > comment_at && line.bytes[end - 1u] == kBlank) --end;
    if (count > 0) out->put(kBlank);
    out->put(&line.bytes[comment_at], end - comment_at);
  }
}

// A keyword as the layout writes it, for one test of a whole word: its spelling's
// first eight letters as a little-endian word, its length, and whether a word written
// so is the keyword (else keyword_spelling's whole test decides).
struct LaidKeyword {
  uint64_t letters;
  uint8_t length;
  bool usable;
};

template <typename Facts, size_t N>
constexpr std::array<std::array<LaidKeyword, N>, 2> laid_keywords(
    const Facts (&catalogue)[N], const std::array<KeywordSpellings, N>& measured) {
  std::array<std::array<LaidKeyword, N>, 2> laid{};
  for (size_t style = 0; style < 2; ++style) {
    for (size_t i = 0; i < N; ++i) {
      const bool full =
          style == static_cast<size_t>(KeywordStyle::kFull) && catalogue[i].skips_rest;
      const char* const chosen = full ? full_spelling(catalogue[i]) : catalogue[i].keyword;
      const Spelling& form = full ? measured[i].full_form : measured[i].short_form;
      uint64_t letters = 0;
      for (size_t k = 0; k < form.length && k < 8; ++k) {
        letters |= uint64_t{static_cast<uint8_t>(chosen[k])} << (8 * k);
      }
      laid[style][i] = {letters, form.length, form.is_keyword && form.length <= 8};
    }
  }
  return laid;
}

constexpr auto kLaidStatements = laid_keywords(kStatementCatalogue, kStatementSpellings);
constexpr auto kLaidSetOptions = laid_keywords(kSetOptionCatalogue, kSetOptionSpellings);

// Whether the word of `length` characters at `text` (with eight readable bytes from
// it) is written as `laid` spells it.
inline bool is_laid_keyword(const uint8_t* text, size_t length, const LaidKeyword& laid) {
  if (!laid.usable || length != laid.length) return false;
  uint64_t word = 0;
  std::memcpy(&word, text, 8);
  const uint64_t mask = length == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * length)) - 1;
  return (word & mask) == laid.letters;
}

// Whether the keyword item stays as written, the usual case tested first at once.
template <typename Facts, size_t N>
bool keyword_item_stays(const LineText& line, uint16_t begin, uint16_t end, const Facts& facts,
                        const Facts (&catalogue)[N],
                        const std::array<KeywordSpellings, N>& measured,
                        const std::array<std::array<LaidKeyword, N>, 2>& laid, KeywordStyle style) {
  if (style == KeywordStyle::kKeep) return true;
  const size_t index = static_cast<size_t>(&facts - catalogue);
  if (is_laid_keyword(&line.bytes[begin], end - begin, laid[static_cast<size_t>(style)][index])) {
    return true;
  }
  // Anything else stays where keyword_spelling would copy it as it stands or give its
  // own bytes.
  const uint8_t* spelling = nullptr;
  size_t length = 0;
  return !keyword_spelling(line, Item{begin, end, Piece::kWord, false}, facts, measured[index],
                           style, &spelling, &length) ||
         spelling == &line.bytes[begin];
}

// Whether the word item is one of the words after which a '+' or '-' is a sign.
bool sign_follows(const LineText& line, uint16_t begin, uint16_t end) {
  if (end - begin > 3) return false;
  const Item item{begin, end, Piece::kWord, false};
  for (const char* word : kSignWords) {
    if (word_is(line, item, word)) return true;
  }
  return false;
}

// What a byte is to the quick test of a laid-out line: one class each, so that a run
// of word characters costs one lookup a byte.
enum LaidClass : uint8_t {
  kLaidWord,  // any character of a word ('(' too)
  kLaidBlank,
  kLaidQuote,
  kLaidComment,
  kLaidEnd,    // the NUL after the line
  kLaidComma,  // the operators from here on
  kLaidSign,   // '+' or '-', a sign where no operand stands before it
  kLaidCaret,
  kLaidOperator,
};

constexpr std::array<uint8_t, 256> make_laid_classes() {
  std::array<uint8_t, 256> classes{};
  for (const char ch : kOperators) classes[static_cast<uint8_t>(ch)] = kLaidOperator;
  classes[','] = kLaidComma;
  classes['+'] = kLaidSign;
  classes['-'] = kLaidSign;
  classes['^'] = kLaidCaret;
  classes[kBlank] = kLaidBlank;
  classes[kQuote] = kLaidQuote;
  classes[kComment] = kLaidComment;
  classes[0] = kLaidEnd;
  return classes;
}
constexpr std::array<uint8_t, 256> kLaidClasses = make_laid_classes();

// Whether the first layout (keywords in the style, the fixed blanks) writes the code
// from `from` on exactly as it stands, found without writing it: the usual case in a
// laid-out script. It follows lay_out_code and blank_by_rule item by item in one pass
// over the bytes; false also where it cannot tell at once, and the caller then lays
// the line out.
bool laid_out_already(const LineText& line, uint16_t from, const Meaning& m, KeywordStyle style) {
  const uint16_t code = head_code(m);
  const StatementFacts* facts = code == kLabelCode ? nullptr : facts_of(code);
  const SetOptionFacts* option = code == kSet ? set_option_facts(set_sub_code(m)) : nullptr;
  const bool has_keyword = facts != nullptr && facts->keyword[0] != 0;
  const size_t keyword_items = has_keyword ? (option != nullptr ? 2u : 1u) : 0u;
  const bool canonical = code != kLabelCode;
  // The NUL at line.length (and nowhere before it) ends every run below.
  const uint8_t* const bytes = line.bytes.data();
  const uint16_t length = line.length;
  // The item before this one: an operator or not, and if one whether it is a caret or
  // a sign; where it ends, and where it begins (a word's, for the sign after it).
  bool last_operator = false;
  bool last_caret = false;
  bool last_sign = false;
  uint16_t last_begin = 0;
  uint16_t last_end = 0;
  uint16_t at = from;
  for (size_t i = 0;; ++i) {
    uint8_t kind = kLaidClasses[bytes[at]];
    bool blank = false;
    if (kind == kLaidBlank) {
      // The layout puts one blank or none between items, and none before the first.
      if (bytes[at + 1] == kBlank) return false;
      blank = true;
      kind = kLaidClasses[bytes[++at]];
    }
    if (kind == kLaidEnd) return !blank;  // trailing blanks go
    if (kind == kLaidComment) {
      // One blank after any code, and none after the comment.
      return blank == (i > 0) && bytes[length - 1u] != kBlank;
    }
    const uint16_t begin = at;
    if (kind >= kLaidComma) {
      // An operator: the fixed rule decides the blank before it, unless a caret
      // stands glued (it is also a label character).
      const bool caret = kind == kLaidCaret || last_caret;
      if (i > 0 && canonical && !(caret && !blank) && blank != (kind != kLaidComma && !last_sign)) {
        return false;
      }
      const bool sign = kind == kLaidSign &&
                        (i <= keyword_items || last_operator ||
                         (bytes[last_end - 1u] == '(' || sign_follows(line, last_begin, last_end)));
      last_operator = true;
      last_caret = kind == kLaidCaret;
      last_sign = sign;
      last_end = ++at;
      continue;
    }
    // A word or a quoted string, after an operator: none after a sign, else one.
    if (i > 0 && canonical && last_operator && !(last_caret && !blank) && blank == last_sign) {
      return false;
    }
    if (kind == kLaidQuote) {
      at = quoted_end(line, at);
      // A quoted string is no word: a '+' or '-' after it is an operator.
      last_begin = at;
    } else {
      const uint8_t* word = bytes + at + 1;
      while (kLaidClasses[*word] == kLaidWord) ++word;
      at = static_cast<uint16_t>(word - bytes);
      if (i == 0 && has_keyword) {
        if (!keyword_item_stays(line, begin, at, *facts, kStatementCatalogue, kStatementSpellings,
                                kLaidStatements, style)) {
          return false;
        }
      } else if (i == 1 && option != nullptr) {
        if (!keyword_item_stays(line, begin, at, *option, kSetOptionCatalogue, kSetOptionSpellings,
                                kLaidSetOptions, style)) {
          return false;
        }
      }
      last_begin = begin;
    }
    last_operator = false;
    last_caret = false;
    last_sign = false;
    last_end = at;
  }
}

// Indents the body by up to `indent` blanks into `to`, fewer where the line would pass
// the limit. False when the body alone passes it.
bool indent_into(const LineWriter& body, unsigned indent, uint8_t* to, uint16_t* length) {
  if (body.full()) return false;
  const unsigned room = kMaxLineChars - body.length();
  const unsigned blanks = body.length() == 0 ? 0 : std::min(indent, room);
  std::memset(to, kBlank, blanks);
  std::memcpy(to + blanks, body.data(), body.length());
  *length = static_cast<uint16_t>(blanks + body.length());
  return true;
}

// The depth the line stands at and the depth after it, from its statement's role.
void depths(uint16_t code, uint16_t depth, uint16_t* at, uint16_t* after) {
  *at = depth;
  *after = depth;
  const StatementFacts* facts =
      code == kCommentCode || code == kLabelCode ? nullptr : facts_of(code);
  if (facts == nullptr) return;
  if (facts->domain.closes != 0 && *at > 0) --*at;
  *after = *at;
  if (facts->domain.opens && *after < UINT16_MAX) ++*after;
}

}  // namespace

LineOutcome format_line_to(std::span<const uint8_t> raw, const FormatOptions& options,
                           uint16_t* depth, uint8_t* to, uint16_t* length, bool plain) {
  *length = 0;
  static LineText line;
  static Meaning original;
  static Meaning candidate;
  static LineText laid;
  static CutLine cut;
  if (!read_as_taviq(raw, &line, plain)) return LineOutcome::kTooLong;
  parse_meaning(line, &original);
  if (!original.parsed) return LineOutcome::kSyntaxError;
  const uint16_t code = head_code(original);
  uint16_t at = 0;
  depths(code, *depth, &at, depth);
  const unsigned indent = code == kLabelCode ? 0u : static_cast<unsigned>(at) * options.indent;
  uint16_t from = 0;
  while (from < line.length && line.bytes[from] == kBlank) ++from;
  const std::span<const uint8_t> written(line.bytes.data() + from, line.length - from);
  if (code != kCommentCode && laid_out_already(line, from, original, options.keywords)) {
    LineWriter body(written);
    body.put(written.data(), written.size());
    if (indent_into(body, indent, to, length)) return LineOutcome::kFormatted;
  }
  if (code != kCommentCode) cut.count = cut_items(line, from, &cut.items, &cut.comment_at);

  static constexpr Layout kLayouts[] = {{true, true}, {false, true}, {true, false}, {false, false}};
  for (const Layout layout : kLayouts) {
    LineWriter body(written);
    uint16_t folded = 0;
    if (code == kCommentCode) {
      uint16_t end = line.length;
      while (end > from && line.bytes[end - 1u] == kBlank) --end;
      body.put(&line.bytes[from], end - from);
    } else {
      lay_out_code(line, cut, original, options, layout, &body, &folded);
    }
    if (!indent_into(body, indent, to, length)) continue;
    // Blanks before the text change nothing: the same text needs no second proof.
    if (!body.as_written()) {
      if (!original.stripped) strip_meaning(line, &original);
      std::copy_n(to, *length, laid.bytes.begin());
      laid.bytes[*length] = 0;
      laid.length = *length;
      parse_meaning(laid, &candidate);
      strip_meaning(laid, &candidate);
      if (!same_meaning(original, candidate, folded)) {
        if (code == kCommentCode) break;  // every layout of a comment line is this one
        continue;
      }
    }
    return LineOutcome::kFormatted;
  }
  *length = 0;
  return LineOutcome::kKeptAsWritten;
}

LaidOutCheck check_laid_out(std::span<const uint8_t> raw, const FormatOptions& options) {
  static LineText line;
  static Meaning m;
  static CutLine cut;
  LaidOutCheck check{};
  if (!read_as_taviq(raw, &line)) return check;
  parse_meaning(line, &m);
  if (!m.parsed || head_code(m) == kCommentCode) return check;
  check.parsed = true;
  uint16_t from = 0;
  while (from < line.length && line.bytes[from] == kBlank) ++from;
  check.taken_at_once = laid_out_already(line, from, m, options.keywords);
  cut.count = cut_items(line, from, &cut.items, &cut.comment_at);
  LineWriter body(std::span<const uint8_t>(line.bytes.data() + from, line.length - from));
  uint16_t folded = 0;
  lay_out_code(line, cut, m, options, Layout{true, true}, &body, &folded);
  check.first_layout_as_written = body.as_written() && !body.full();
  return check;
}

void format_line(std::span<const uint8_t> raw, const FormatOptions& options, uint16_t* depth,
                 FormattedLine* out) {
  out->outcome = format_line_to(raw, options, depth, out->text.data(), &out->length);
  out->blank = out->outcome == LineOutcome::kFormatted && out->length == 0;
}

}  // namespace formatter
