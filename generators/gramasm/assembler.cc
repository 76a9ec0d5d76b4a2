// The grammar source, read into its tree (generators/grammar_source) and laid out as
// byte code node by node; node references are patched once all nodes are laid out.
#include "generators/gramasm/assembler.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

namespace {

struct Fixup {
  std::size_t node;    // index of the node holding the CALL
  std::size_t at;      // offset of the operand within that node's bytes
  std::string target;  // empty: the tilde node
  int line;
};

// Lays the source's nodes out as byte code, one node after another, and patches each
// CALL once every node's offset is known.
class Layout {
 public:
  explicit Layout(const GrammarSource& source) : source_(source) {}

  std::optional<SourceFailure> run(Grammar* g) {
    for (std::size_t i = 0; i < source_.nodes.size(); ++i) {
      node_ = i;
      groups_.push_back({i, 0, source_.nodes[i].begin, source_.nodes[i].end});
      bytes_.emplace_back();
      alternatives(source_.nodes[i].alternatives);
      emit(Op::END);
    }
    return finish(g);
  }

 private:
  std::vector<uint8_t>& out() { return bytes_.back(); }
  void emit(Op op) { out().push_back(static_cast<uint8_t>(op)); }
  void emit_byte(uint32_t b) { out().push_back(static_cast<uint8_t>(b)); }
  void emit_word(uint32_t w) {
    out().push_back(static_cast<uint8_t>(w & 0xFF));
    out().push_back(static_cast<uint8_t>((w >> 8) & 0xFF));
  }
  // Words of an ACTION or NAME element: op, n, words.
  void counted_words(Op op, const std::vector<uint32_t>& words) {
    emit(op);
    emit_byte(static_cast<uint32_t>(words.size()));
    for (uint32_t w : words) emit_word(w);
  }
  void counted_string(Op op, const std::string& s) {
    emit(op);
    emit_byte(static_cast<uint32_t>(s.size()));
    for (char c : s) emit_byte(static_cast<unsigned char>(c));
  }
  void call(std::string target, int line) {
    emit(Op::CALL);
    fixups_.push_back(Fixup{node_, out().size(), std::move(target), line});
    emit_word(0);
  }

  void alternatives(const std::vector<SourceAlternative>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i > 0) emit(Op::ALT);
      for (const SourceElement& e : list[i].elements) element(e);
    }
  }

  void element(const SourceElement& e) {
    using K = SourceElement::Kind;
    switch (e.kind) {
      case K::kKeyword:
        emit(Op::KEYWORD);
        counted_string_bytes(e.text);
        emit_byte(static_cast<uint32_t>(e.values.size()));
        for (uint32_t v : e.values) emit_word(v);
        return;
      case K::kCall:
        call(e.text, e.line);
        return;
      case K::kTilde:
        call("", e.line);
        return;
      case K::kGroup:
        emit(Op::GROUP);
        groups_.push_back({node_, out().size(), e.begin, e.end});
        alternatives(e.alternatives);
        emit(Op::ENDGROUP);
        emit_byte(e.min);
        emit_byte(e.max);
        return;
      case K::kSimple:
        emit(e.op);
        return;
      case K::kText:
        counted_string(Op::TEXT, e.text);
        return;
      case K::kNote:
        counted_string(Op::NOTE, e.text);
        return;
      case K::kName:
        counted_words(Op::NAME, e.values);
        return;
      case K::kAction:
        counted_words(Op::ACTION, e.values);
        return;
      case K::kBytes:
        for (uint32_t b : e.values) emit_byte(b);
        return;
    }
  }
  void counted_string_bytes(const std::string& s) {
    emit_byte(static_cast<uint32_t>(s.size()));
    for (char c : s) emit_byte(static_cast<unsigned char>(c));
  }

  std::optional<SourceFailure> finish(Grammar* g) {
    std::map<std::string, std::size_t, std::less<>> index;
    for (std::size_t i = 0; i < source_.nodes.size(); ++i) index[source_.nodes[i].name] = i;
    std::vector<std::size_t> offsets;
    std::size_t total = 0;
    for (std::size_t i = 0; i < source_.nodes.size(); ++i) {
      const SourceNode& n = source_.nodes[i];
      if (total > 0xFFFF) {
        char at[24];
        std::snprintf(at, sizeof at, "0x%zX", total);
        return SourceFailure{n.line,
                             "node " + n.name + " would start at offset " + at + ", above 0xFFFF"};
      }
      offsets.push_back(total);
      total += bytes_[i].size();
    }
    std::size_t tilde_node = 0;
    if (!source_.tilde.empty()) {
      auto it = index.find(source_.tilde);
      if (it == index.end())
        return SourceFailure{source_.tilde_line, "tilde node " + source_.tilde + " is not defined"};
      tilde_node = it->second;
    } else if (source_.first_tilde_line != 0) {
      return SourceFailure{source_.first_tilde_line, "~ is used but no tilde node is declared"};
    }
    for (const Fixup& f : fixups_) {
      std::size_t target = tilde_node;
      if (!f.target.empty()) {
        auto it = index.find(f.target);
        if (it == index.end()) return SourceFailure{f.line, "node " + f.target + " is not defined"};
        target = it->second;
      }
      std::vector<uint8_t>& bytes = bytes_[f.node];
      bytes[f.at] = static_cast<uint8_t>(offsets[target] & 0xFF);
      bytes[f.at + 1] = static_cast<uint8_t>(offsets[target] >> 8);
    }
    g->bytes.clear();
    for (std::size_t i = 0; i < source_.nodes.size(); ++i) {
      g->bytes.insert(g->bytes.end(), bytes_[i].begin(), bytes_[i].end());
      g->nodes.emplace_back(source_.nodes[i].name, static_cast<uint16_t>(offsets[i]));
    }
    for (const GroupAt& at : groups_) {
      g->places.push_back(
          {static_cast<uint16_t>(offsets[at.node] + at.at), at.at != 0, at.node, at.begin, at.end});
    }
    g->tilde = source_.tilde;
    g->ok = true;
    return std::nullopt;
  }

  const GrammarSource& source_;
  std::size_t node_ = 0;
  std::vector<std::vector<uint8_t>> bytes_;
  std::vector<Fixup> fixups_;
  // Nodes (at 0) and group bodies (at the element after the GROUP), node-relative.
  struct GroupAt {
    std::size_t node;
    std::size_t at;
    std::size_t begin;
    std::size_t end;
  };
  std::vector<GroupAt> groups_;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || is_digit(c) || c == '-';
}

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
  GrammarSource tree;
  std::optional<SourceFailure> failure = read_grammar_source(source, &tree);
  if (!failure) failure = Layout(tree).run(&g);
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
