// The table compiler. Each activation's elements are walked once, in table order, and
// each becomes the code the interpreter (grammar/engine.cc) would run for it, with every
// size, scan, jump and first-character set worked out here, from the same decoded
// program (grammar/program.h) the memo engine steps through.
#include "generators/gramcc/gramcc.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "generators/gramasm/assembler.h"
#include "grammar/actions.h"
#include "grammar/compiled.h"
#include "grammar/program.h"
#include "grammar/table_format.h"

namespace {

using compiled::CharSet;

// Far too large for the stack.
Program program;

std::string hex(unsigned value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%02X", value);
  return buf;
}

std::string character(uint8_t ch) {
  if (ch >= 'A' && ch <= 'Z') return std::string("'") + static_cast<char>(ch) + "'";
  return hex(ch);
}

// Alternatives in a row that the next character can rule out, from which the compiled
// code looks at it once to pass over those it cannot start.
constexpr std::size_t kDispatchAlternatives = 2;

struct Element {
  std::size_t at;
  Op op;
  std::size_t size;
};

class Compiler {
 public:
  Compiler(std::span<const uint8_t> table, std::string* error, const std::vector<RuleText>& rules)
      : t_(table), error_(error) {
    name_rules(rules);
  }

  bool run(std::string_view entry, std::string_view source_name, std::string* code);

 private:
  using Key = std::pair<std::size_t, bool>;  // first element, group body

  bool fails(const std::string& what, std::size_t at) {
    *error_ = what + " at offset " + std::to_string(at);
    return false;
  }
  uint16_t word(std::size_t at) const { return static_cast<uint16_t>(t_[at] | t_[at + 1] << 8); }
  Op op(std::size_t at) const { return static_cast<Op>(t_[at]); }
  std::string name(const Key& k) const {
    const auto it = names_.find(k);
    if (it != names_.end()) return it->second;
    return (k.second ? "g" : "n") + std::to_string(k.first);
  }
  void name_rules(const std::vector<RuleText>& rules);
  std::string rule_comment(const Key& k) const;
  void want(const Key& k) {
    if (known_.insert(k).second) queue_.push_back(k);
  }
  std::string set_name(const CharSet& set);
  std::string tokens(std::size_t at, const std::vector<uint8_t>& bytes);
  bool walk(const Key& k, std::vector<Element>* elements, std::size_t* last);
  bool activation(const Key& k);
  std::string target(const Key& k, std::size_t at);
  std::string reject_entry(const Key& callee, const std::string& to);
  std::string reject_emitting(const Key& callee, const std::string& to);
  std::string pass_over(const Key& body, const std::string& to);
  bool element(const Key& k, const Element& e, std::size_t last, std::string* out);
  template <class Rejectable>
  static CharSet set_of(const Rejectable& r);
  std::string dispatch(const Key& k, const std::vector<std::size_t>& starts);
  std::size_t extent(const Element& e) const;
  static bool shareable(Op op);
  std::size_t emitted(const Element& e) const;
  std::vector<std::size_t> shared_prefixes(const std::vector<Element>& elements,
                                           const std::vector<std::size_t>& firsts,
                                           std::vector<std::size_t>* leads) const;

  std::span<const uint8_t> t_;
  std::string* error_;
  std::set<Key> known_;
  std::vector<Key> queue_;
  std::map<CharSet, std::string> sets_;
  std::string sets_code_;
  std::string functions_;
  std::set<std::string> used_;        // labels jumped to in the function being compiled
  std::map<Key, std::string> names_;  // each activation's function, from its rule
  std::map<Key, const RuleText*> rules_;
  std::set<std::size_t> recorded_;  // nodes whose outcomes the memo records
  // Recorded nodes of one alternative that begins with an optional group, each with the
  // element after the group (see run()).
  std::map<std::size_t, std::size_t> rests_;
  std::set<Key> accepts_;  // activations that can reach an ACCEPT
  // While an alternative is compiled: the characters that the next non-blank one is
  // known to be among (a RANGE tested it, and nothing has moved since), if any.
  std::optional<CharSet> next_char_;
  std::optional<CharSet> next_known(const Element& e) const;
  // While an alternative is compiled: `s` holds where the next non-blank character
  // stands (nothing has moved since it was found), so it need not be found again.
  bool s_known_ = false;
  // The characters that the next non-blank one is among whenever the budget is above
  // `depth` + kBudgetFloor: the alternative's own test passed (or the dispatch that
  // jumped to it), and nothing has moved since.
  struct Tested {
    CharSet set;
    int depth;
  };
  std::optional<Tested> tested_;
  // The element after the one being compiled (nullptr at the end), and, once an
  // optional group's pass-over has been compiled to jump to the next element with the
  // next character found, that element's offset (see element()).
  const Element* next_element_ = nullptr;
  std::optional<std::size_t> resume_;
  std::size_t rest_at_ = 0;  // where the rest of the node being compiled begins, if it has one
  // Whether the element's code begins by looking at the next non-blank character: a
  // keyword, RANGE or EOL, a call or group with a first-character test, an optional
  // group (its pass-over).
  bool looks_first(const Element& n) {
    switch (n.op) {
      case Op::KEYWORD:
      case Op::EOL:
        return true;
      case Op::ACTION:
        return t_[n.at + 1] >= 2 && word(n.at + 2) == kCharRange;
      case Op::CALL:
        return program.entry(word(n.at + 1), false).rejects;
      case Op::GROUP:
        return t_[program.step(n.at + 1).level_end + kEndgroupMin] == 0 ||
               program.entry(n.at + 1, true).rejects;
      default:
        return false;
    }
  }
  std::string find_next() const {
    return s_known_ ? "" : "    s = compiled::skip_blanks(p, p.position);\n";
  }
  static bool within(const CharSet& inner, const CharSet& outer) {
    for (std::size_t i = 0; i < inner.size(); ++i) {
      if ((inner[i] & ~outer[i]) != 0) return false;
    }
    return true;
  }
};

// A node's function is its name as an identifier with "_rule" after it; a group body's
// is its node's with "_g" and its number among the node's groups. A name that two
// rules would share takes the offset as well.
void Compiler::name_rules(const std::vector<RuleText>& rules) {
  std::map<std::string, int> groups;  // groups numbered so far, per node
  std::map<std::string, int> taken;
  std::vector<std::pair<Key, std::string>> named;
  for (const RuleText& r : rules) {
    std::string id;
    for (const char c : r.node) {
      const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      id += word ? c : '_';
    }
    id = r.group_body ? id + "_g" + std::to_string(++groups[r.node]) : id + "_rule";
    ++taken[id];
    named.emplace_back(Key{r.first, r.group_body}, id);
    rules_[Key{r.first, r.group_body}] = &r;
  }
  for (auto& [key, id] : named) {
    if (taken[id] > 1) id += "_" + std::to_string(key.first);
    names_[key] = id;
  }
}

// The rule above its function: "node-name: text", or "group of node-name: text",
// folded into comment lines of about 90 characters.
std::string Compiler::rule_comment(const Key& k) const {
  const auto it = rules_.find(k);
  if (it == rules_.end()) {
    return "// " + std::string(k.second ? "group body" : "node") + " at " +
           std::to_string(k.first) + "\n";
  }
  const RuleText& r = *it->second;
  const std::string text = (k.second ? "group of " : "") + r.node + ": " + r.text;
  std::string c;
  std::string line = "//";
  for (std::size_t from = 0; from < text.size();) {
    std::size_t to = text.find(' ', from);
    if (to == std::string::npos) to = text.size();
    const std::string word = text.substr(from, to - from);
    // A comment line that ended in a backslash would run on into the next.
    if (line.size() > 2 && line.size() + 1 + word.size() > 90 && line.back() != '\\') {
      c += line + "\n";
      line = "//  ";
    }
    line += " " + word;
    from = to + 1;
  }
  return c + line + "\n// (" + std::string(k.second ? "group body" : "node") + " at " +
         std::to_string(k.first) + ")\n";
}

std::string Compiler::set_name(const CharSet& set) {
  auto [it, added] = sets_.emplace(set, "kSet" + std::to_string(sets_.size()));
  if (added) {
    sets_code_ += "constexpr compiled::CharSet " + it->second + "{";
    for (std::size_t i = 0; i < set.size(); ++i) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%s0x%016llXull", i ? ", " : "",
                    static_cast<unsigned long long>(set[i]));
      sets_code_ += buf;
    }
    sets_code_ += "};\n";
  }
  return it->second;
}

std::string Compiler::tokens(std::size_t at, const std::vector<uint8_t>& bytes) {
  std::string code = "    static constexpr uint8_t kTokens[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) code += (i ? ", " : "") + hex(bytes[i]);
  code += "};  // element " + std::to_string(at) + "\n";
  return code;
}

// The activation's elements at its own level, a group standing as one element: from
// `first` to the END that closes a node or the ENDGROUP that closes a group body.
bool Compiler::walk(const Key& k, std::vector<Element>* elements, std::size_t* last) {
  for (std::size_t at = k.first;;) {
    if (at >= t_.size()) return fails("an activation runs past the table", k.first);
    const Step& s = program.step(at);
    if (s.size == 0) return fails("an element that cannot be decoded", at);
    elements->push_back({at, op(at), s.size});
    std::size_t next = at + s.size;
    switch (op(at)) {
      case Op::END:
        if (k.second) return fails("a group body that END closes", k.first);
        *last = at;
        return true;
      case Op::ENDGROUP:
        if (!k.second) return fails("a node that ENDGROUP closes", k.first);
        *last = at;
        return true;
      case Op::GROUP: {
        const uint16_t end = program.step(at + 1).level_end;
        if (end == kNoStop || op(end) != Op::ENDGROUP)
          return fails("a group that does not close", at);
        want({at + 1, true});
        next = std::size_t{end} + kEndgroupSize;
        break;
      }
      case Op::CALL:
        if (word(at + 1) >= t_.size()) return fails("a call outside the table", at);
        want({word(at + 1), false});
        break;
      default:
        break;
    }
    if (next >= t_.size()) return fails("an element that runs to the table's end", at);
    at = next;
  }
}

// Where control goes when the element at `at` fails: the scan after failure leads to
// the next alternative, to the group's end or to the activation's failure.
std::string Compiler::target(const Key& k, std::size_t at) {
  const uint16_t found = program.step(at).on_failure;
  std::string label = "fail";
  if (found != kNoStop && (op(found) == Op::ALT || (op(found) == Op::ENDGROUP && k.second))) {
    label = "f" + std::to_string(found);
  }
  used_.insert(label);
  return label;
}

// The characters that can start an entry or an alternative, as the program gives them.
template <class Rejectable>
CharSet Compiler::set_of(const Rejectable& r) {
  CharSet set{};
  for (unsigned ch = 0; ch < 256; ++ch) {
    if (program.can_start(r, static_cast<uint8_t>(ch))) set[ch >> 6] |= uint64_t{1} << (ch & 63);
  }
  return set;
}

// The first-character test of an activation about to be entered with budget b.
std::string Compiler::pass_over(const Key& body, const std::string& to) {
  std::vector<Element> elements;
  std::size_t last = 0;
  std::string ignored;
  std::string* const error = error_;
  error_ = &ignored;
  const bool walked = walk(body, &elements, &last);
  error_ = error;
  if (!walked) return "";
  CharSet set{};
  int depth = 0;
  bool starts = true;
  for (const Element& e : elements) {
    if (starts) {
      const Alternative& a = program.alternative(e.at);
      if (!a.rejects) return "";
      const CharSet one = set_of(a);
      for (std::size_t i = 0; i < set.size(); ++i) set[i] |= one[i];
      depth = std::max<int>(depth, a.depth);
    }
    starts = e.op == Op::ALT;
  }
  return "    if (b > " + std::to_string(depth) + " + kBudgetFloor) {\n" +
         (s_known_ ? "" : "      s = compiled::skip_blanks(p, p.position);\n") +
         "      if (!compiled::in_set(" + set_name(set) + ", p.text[s])) goto " + to +
         ";\n"
         "    }\n";
}

std::string Compiler::reject_entry(const Key& callee, const std::string& to) {
  const Entry& e = program.entry(callee.first, callee.second);
  if (!e.rejects) return reject_emitting(callee, to);
  const CharSet set = set_of(e);
  // A RANGE just before has tested the same character against no more than the set.
  if (next_char_ && within(*next_char_, set)) return "";
  // The alternative's test has, whenever this one would run (b = budget - cost).
  const int cost = callee.second ? kGroupCost : kCallCost;
  if (tested_ && tested_->depth <= cost + e.depth && within(tested_->set, set)) return "";
  return "    if (b > " + std::to_string(e.depth) + " + kBudgetFloor) {\n" +
         (s_known_ ? "" : "      s = compiled::skip_blanks(p, p.position);\n") +
         "      if (!compiled::in_set(" + set_name(set) + ", p.text[s])) goto " + to +
         ";\n"
         "    }\n";
}

// A node of one alternative that begins with an EMIT before an element that the next
// character rules out (a statement head before its variable): not entered where the
// EMIT would leave nothing that anything reads, as the alternative would fail right
// after it and undo it. Only with the budget to spare that rejecting that element needs.
std::string Compiler::reject_emitting(const Key& callee, const std::string& to) {
  if (callee.second) return "";
  std::vector<Element> elements;
  std::size_t last = 0;
  std::string ignored;
  std::string* const error = error_;
  error_ = &ignored;
  const bool walked = walk(callee, &elements, &last);
  error_ = error;
  if (!walked || elements.size() < 3 || emitted(elements[0]) == 0) return "";
  for (const Element& e : elements) {
    if (e.op == Op::ALT) return "";
  }
  const Alternative& after = program.alternative(elements[1].at);
  if (!after.rejects) return "";
  return "    if (b > " + std::to_string(after.depth) + " + kBudgetFloor) {\n" +
         (s_known_ ? "" : "      s = compiled::skip_blanks(p, p.position);\n") +
         "      if (!compiled::in_set(" + set_name(set_of(after)) +
         ", p.text[s]) &&\n          compiled::emit_keeps_first_byte(p, " +
         hex(t_[elements[0].at + 4]) + ", " + std::to_string(emitted(elements[0])) + ")) goto " +
         to + ";\n    }\n";
}

// Where the activation has several alternatives in a row from its first that the next
// character can rule out, one look at that character leads straight to the first of
// them that it can start (or past them all): each one passed over would have failed at
// once, leaving nothing, had it run. Only with the budget to spare that rejecting them
// needs, as each rejection does.
std::string Compiler::dispatch(const Key& k, const std::vector<std::size_t>& starts) {
  std::vector<std::size_t> row;
  int depth = 0;
  for (const std::size_t at : starts) {
    const Alternative& a = program.alternative(at);
    if (!a.rejects) break;
    row.push_back(at);
    depth = std::max<int>(depth, a.depth);
  }
  if (row.size() < kDispatchAlternatives) return "";
  // Past the row: the next alternative, or where the row's last failure leads.
  const std::string past =
      row.size() < starts.size() ? "e" + std::to_string(starts[row.size()]) : target(k, row.back());
  // For each next character, where it leads: the first alternative of the row that it
  // can start, or, where that one and those after it also test the character after it
  // (keywords of two letters or more), a second look at that one.
  std::map<std::string, std::vector<unsigned>> cases;  // the code for a case, its characters
  for (unsigned ch = 0; ch < 256; ++ch) {
    std::vector<const Alternative*> candidates;
    std::vector<std::size_t> offsets;
    for (const std::size_t at : row) {
      const Alternative& a = program.alternative(at);
      if (program.can_start(a, static_cast<uint8_t>(ch))) {
        candidates.push_back(&a);
        offsets.push_back(at);
      }
    }
    if (candidates.empty()) continue;
    std::string code;
    if (candidates.size() == 1 || candidates[0]->second == 0) {
      code = "        goto e" + std::to_string(offsets[0]) + ";\n";
      used_.insert("e" + std::to_string(offsets[0]));
    } else {
      // Each second character to the first candidate that takes it; one that tests no
      // second character takes every other.
      std::map<std::string, std::vector<unsigned>> seconds;
      std::set<uint8_t> taken;
      std::string rest = past;
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        const uint8_t second = candidates[i]->second;
        const std::string to = "e" + std::to_string(offsets[i]);
        if (second == 0) {
          rest = to;
          break;
        }
        for (unsigned next = 1; next < 256; ++next) {
          if (fold_upper(static_cast<uint8_t>(next)) == second &&
              taken.insert(static_cast<uint8_t>(next)).second) {
            seconds[to].push_back(next);
          }
        }
      }
      code = "        switch (p.text[s + 1]) {\n";
      for (const auto& [to, chars] : seconds) {
        used_.insert(to);
        code += "         ";
        for (const unsigned next : chars) code += " case " + hex(next) + ":";
        code += "\n            goto " + to + ";\n";
      }
      used_.insert(rest);
      code += "          default:\n            goto " + rest + ";\n        }\n";
    }
    cases[code].push_back(ch);
  }
  used_.insert(past);
  std::string code = "  if (budget > " + std::to_string(depth) +
                     " + kBudgetFloor) {\n    s = compiled::skip_blanks(p, p.position);\n"
                     "    switch (p.text[s]) {\n";
  for (const auto& [to, chars] : cases) {
    code += "     ";
    for (const unsigned ch : chars) code += " case " + hex(ch) + ":";
    code += "\n" + to;
  }
  code += "      default:\n        goto " + past + ";\n    }\n  }\n";
  return code;
}

// What is known of the next non-blank character after the element succeeded: a RANGE
// leaves it among its characters (in either case) and the position before it; an EMIT,
// NOP, NOTE or TRACE leaves what was known; anything else moves or may move.
std::optional<CharSet> Compiler::next_known(const Element& e) const {
  switch (e.op) {
    case Op::NOP:
    case Op::NOTE:
    case Op::TRACE_ON:
    case Op::TRACE_OFF:
      return next_char_;
    case Op::ACTION: {
      const std::size_t n = t_[e.at + 1];
      if (n == 0) return std::nullopt;
      const uint16_t selector = word(e.at + 2);
      if (selector == kEmitWords) return next_char_;
      if (selector != kCharRange || n < 2) return std::nullopt;
      const unsigned low = word(e.at + 4) & 0xFF;
      const unsigned high = n == 2 ? low : word(e.at + 6) & 0xFF;
      CharSet set{};
      for (unsigned ch = 0; ch < 256; ++ch) {
        const unsigned folded = fold_upper(static_cast<uint8_t>(ch));
        if (folded >= low && folded <= high) set[ch >> 6] |= uint64_t{1} << (ch & 63);
      }
      return set;
    }
    default:
      return std::nullopt;
  }
}

// The bytes an element stands for at its level: a group with its body and ENDGROUP.
std::size_t Compiler::extent(const Element& e) const {
  if (e.op != Op::GROUP) return e.size;
  return std::size_t{program.step(e.at + 1).level_end} + kEndgroupSize - e.at;
}

// Elements whose outcome depends only on where the alternative starts (position, token
// count, budget) and that leave nothing but position and tokens: a later alternative
// that begins with the same ones may take their outcome instead of running them again.
bool Compiler::shareable(Op op) {
  switch (op) {
    case Op::KEYWORD:
    case Op::CALL:
    case Op::GROUP:
    case Op::NUMBER:
    case Op::TEXT:
    case Op::NAME:
    case Op::ACTION:
    case Op::EOL:
    case Op::NOP:
    case Op::NOTE:
    case Op::TRACE_ON:
    case Op::TRACE_OFF:
      return true;
    default:
      return false;
  }
}

// The token bytes of an EMIT, or 0 for any other element (which may still be an EMIT
// of no words).
std::size_t Compiler::emitted(const Element& e) const {
  if (e.op != Op::ACTION || t_[e.at + 1] == 0 || word(e.at + 2) != kEmitWords) return 0;
  return 2 * (std::size_t{t_[e.at + 1]} - 1);
}

// For each alternative (its first element's index in `elements`), how many elements the
// next alternative begins with, byte for byte, after the same number of leading EMITs
// (*leads, per alternative) of as many token bytes in both, so that the next one can take
// their outcome: the EMITs write their own words, and what follows starts at the same
// position and token count. 0 where it cannot, or where nothing costly (a call or a
// group) would be saved. An alternative that takes its predecessor's outcome passes its
// own on only from the end of that prefix or later.
std::vector<std::size_t> Compiler::shared_prefixes(const std::vector<Element>& elements,
                                                   const std::vector<std::size_t>& firsts,
                                                   std::vector<std::size_t>* leads) const {
  leads->assign(firsts.size(), 0);
  std::vector<std::size_t> bytes(firsts.size(), 0);
  for (std::size_t j = 0; j < firsts.size(); ++j) {
    const std::size_t end = j + 1 < firsts.size() ? firsts[j + 1] : elements.size();
    for (std::size_t i = firsts[j]; i < end && emitted(elements[i]) != 0; ++i) {
      ++(*leads)[j];
      bytes[j] += emitted(elements[i]);
    }
  }
  std::vector<std::size_t> shared(firsts.size(), 0);
  for (std::size_t j = 0; j + 1 < firsts.size(); ++j) {
    if (bytes[j] != bytes[j + 1]) continue;
    std::size_t a = firsts[j] + (*leads)[j];
    std::size_t b = firsts[j + 1] + (*leads)[j + 1];
    std::size_t n = 0;
    std::size_t costly_n = 0;
    while (a < firsts[j + 1] && b < elements.size() && shareable(elements[a].op) &&
           shareable(elements[b].op)) {
      const std::size_t size = extent(elements[a]);
      if (size != extent(elements[b]) ||
          !std::equal(t_.begin() + static_cast<std::ptrdiff_t>(elements[a].at),
                      t_.begin() + static_cast<std::ptrdiff_t>(elements[a].at + size),
                      t_.begin() + static_cast<std::ptrdiff_t>(elements[b].at))) {
        break;
      }
      ++n;
      if (elements[a].op == Op::CALL || elements[a].op == Op::GROUP) costly_n = n;
      ++a;
      ++b;
    }
    // The prefix ends with its last call or group: cheap elements after it run again.
    shared[j] = costly_n;
    if (j > 0 && shared[j] != 0 && shared[j] < shared[j - 1]) shared[j] = 0;
  }
  return shared;
}

bool Compiler::element(const Key& k, const Element& e, std::size_t last, std::string* out) {
  const std::size_t at = e.at;
  std::string& c = *out;
  c += "  // " + std::to_string(at) + " " + kOps[static_cast<int>(e.op)].name + "\n";
  if (resume_ && *resume_ == at) {
    // The optional group before ran: the next character is found again; passed over,
    // it jumped here with it found.
    c += "  s = compiled::skip_blanks(p, p.position);\nr" + std::to_string(at) + ":\n";
    resume_.reset();
    s_known_ = true;
  }
  // What ends an alternative that completed: the end of its level.
  const auto complete = [&]() -> bool {
    const uint16_t end = program.step(at).level_end;
    if (end == kNoStop || (op(end) == Op::END) == k.second) {
      used_.insert("bad");
      c += "  goto bad;\n";
    } else if (op(end) == Op::END) {
      c += "  return true;\n";
    } else {
      if (end != last) return fails("a group body with two ends", at);
      used_.insert("iterate");
      c += "  goto iterate;\n";
    }
    return true;
  };
  switch (e.op) {
    case Op::END:
    case Op::FINISH:
    case Op::ALT:
      return complete();
    case Op::ENDGROUP:
      used_.insert("iterate");
      c += "  goto iterate;\n";
      return true;
    case Op::NEVER:
    case Op::FAIL:
      c += "  goto " + target(k, at) + ";\n";
      return true;
    case Op::NOP:
    case Op::NOTE:
    case Op::TRACE_ON:
    case Op::TRACE_OFF:
      return true;
    case Op::GFAIL:
      c += "  abort_parse(p, kFailGfail);\n  goto " + target(k, at) + ";\n";
      return true;
    case Op::ACCEPT:
      c += "  p.accepted = true;\n  return true;\n";
      return true;
    case Op::NUMBER:
      c += "  if (!compiled::number(p)) goto " + target(k, at) + ";\n";
      return true;
    case Op::TEXT: {
      // The characters that stop the copy or need a second look: the delimiters, the
      // NUL and the backquote.
      CharSet stops{};
      const auto add = [&stops](uint8_t ch) { stops[ch >> 6] |= uint64_t{1} << (ch & 63); };
      add(0);
      add('`');
      for (std::size_t i = 0; i < t_[at + 1]; ++i) add(t_[at + 2 + i]);
      c += "  if (!compiled::text(p, " + set_name(stops) + ", " + std::to_string(at) + ")) goto " +
           target(k, at) + ";\n";
    }
      return true;
    case Op::NAME:
      c += "  if (!run_name(p, " + std::to_string(at) + ", " + std::to_string(e.size) + ")) goto " +
           target(k, at) + ";\n";
      return true;
    case Op::EOL:
      c += (s_known_ ? std::string() : "  s = compiled::skip_blanks(p, p.position);\n") +
           "  if (p.text[s] != 0) goto " + target(k, at) + ";\n  p.position = s;\n";
      return true;
    case Op::KEYWORD: {
      const std::size_t n = t_[at + 1];
      const std::size_t m = t_[at + 2 + n];
      const std::string to = target(k, at);
      c += "  {\n" + find_next();
      std::string test;
      bool never = false;
      for (std::size_t i = 0; i < n; ++i) {
        const uint8_t want = fold_upper(t_[at + 2 + i]);
        const std::string ch = "p.text[s + " + std::to_string(i) + "]";
        if (want == 0) never = true;  // the end of the text never matches
        test += (i ? " ||\n        " : "") + (want >= 'A' && want <= 'Z'
                                                  ? "(" + ch + " & 0xDF) != " + character(want)
                                                  : ch + " != " + hex(want));
      }
      if (never) {
        c += "    goto " + to + ";\n";
      } else if (n > 0) {
        c += "    if (" + test + ") goto " + to + ";\n";
      }
      if (m > 0) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(Token::KEYWORD), static_cast<uint8_t>(m)};
        for (std::size_t i = 0; i < 2 * m; ++i) bytes.push_back(t_[at + 3 + n + i]);
        c += tokens(at, bytes);
        c += "    if (!compiled::put(p, kTokens, " + std::to_string(bytes.size()) + ")) goto " +
             to + ";\n";
      }
      c += "    p.position = static_cast<uint16_t>(s + " + std::to_string(n) + ");\n  }\n";
      return true;
    }
    case Op::ACTION: {
      const std::size_t n = t_[at + 1];
      const uint16_t selector = n > 0 ? word(at + 2) : 0xFFFF;
      const std::string to = target(k, at);
      if (n > 0 && selector == kSkipWord) {
        c += "  s = p.position;\n  while (compiled::kWordChar[p.text[s]]) ++s;\n"
             "  p.position = s;\n";
      } else if (n > 0 && selector == kEmitWords) {
        std::vector<uint8_t> bytes;
        for (std::size_t i = 1; i < n; ++i) {
          bytes.push_back(t_[at + 2 + 2 * i]);
          bytes.push_back(t_[at + 3 + 2 * i]);
        }
        if (!bytes.empty()) {
          c += "  {\n" + tokens(at, bytes) + "    if (!compiled::put(p, kTokens, " +
               std::to_string(bytes.size()) + ")) goto " + to + ";\n  }\n";
        }
      } else if (n >= 2 && selector == kCharRange) {
        const unsigned low = word(at + 4) & 0xFF;
        c += (s_known_ ? std::string() : "  s = compiled::skip_blanks(p, p.position);\n") +
             "  ch = fold_upper(p.text[s]);\n";
        if (n == 2) {
          c += "  if (ch != " + character(static_cast<uint8_t>(low)) + ") goto " + to + ";\n";
        } else {
          const unsigned high = word(at + 6) & 0xFF;
          c += "  if (ch < " + character(static_cast<uint8_t>(low)) + " || ch > " +
               character(static_cast<uint8_t>(high)) + ") goto " + to + ";\n";
        }
        c += "  p.position = s;\n";
      } else {
        c += "  goto " + to + ";  // an action that always fails\n";
      }
      return true;
    }
    case Op::CALL:
    case Op::GROUP: {
      const bool call = e.op == Op::CALL;
      const Key callee{call ? word(at + 1) : at + 1, !call};
      const int cost = call ? kCallCost : kGroupCost;
      const std::string to = target(k, at);
      const Entry& entry = program.entry(callee.first, callee.second);
      used_.insert("fail");
      // A group that may match nothing, whose every alternative the next character
      // rules out, matches nothing at once: each would fail without effect, and the
      // body with it, which the minimum of 0 turns into success where it stood.
      std::string passes;
      const bool optional = !call && t_[program.step(at + 1).level_end + kEndgroupMin] == 0;
      std::string past = "k" + std::to_string(at);
      if (optional) {
        passes = pass_over(callee, past);
        // Passed over, the group has left the next non-blank character where the
        // pass-over found it: the next element's test (a call's, or a group's that must
        // match) takes it from there, and only the way through the group finds it again.
        const Element* n = next_element_;
        // (Not where a recorded node's rest begins: the way there looks at the group.)
        if (!passes.empty() && n != nullptr && looks_first(*n) && n->at != rest_at_) {
          past = "r" + std::to_string(n->at);
          passes = pass_over(callee, past);
          resume_ = n->at;
        }
      }
      c += "  {\n    b = budget - " + std::to_string(cost) + ";\n" + passes +
           reject_entry(callee, to);
      c += entry.nests && call && recorded_.count(callee.first) != 0
               ? "    if (!compiled::enter_recorded(p, " + name(callee) + ", " +
                     std::to_string(callee.first) + ", b)) goto " + to + ";\n"
           : entry.nests ? "    if (!compiled::enter(p, " + name(callee) + ", " +
                               std::to_string(callee.first) + ", " +
                               (callee.second ? "true" : "false") + ", b)) goto " + to + ";\n"
                         : "    if (!" + name(callee) + "(p, b)) goto " + to + ";\n";
      // Only an activation that can reach an ACCEPT can end the parse with success.
      c += std::string("    if (p.aborted) goto fail;\n") +
           (accepts_.count(callee) != 0 ? "    if (p.accepted) return true;\n" : "") + "  }\n";
      if (!passes.empty() && past[0] == 'k') c += "k" + std::to_string(at) + ":\n";
      return true;
    }
  }
  return fails("an element the compiler does not know", at);
}

bool Compiler::activation(const Key& k) {
  std::vector<Element> elements;
  std::size_t last = 0;
  if (!walk(k, &elements, &last)) return false;
  used_.clear();
  // The alternatives' first elements: the first, and the one after each ALT.
  std::set<std::size_t> starts{k.first};
  for (const Element& e : elements) {
    if (e.op == Op::ALT && e.at + 1 < t_.size()) starts.insert(e.at + 1);
  }
  std::string body;
  std::set<std::size_t> failure_blocks;
  const std::vector<std::size_t> ordered(starts.begin(), starts.end());
  // Each alternative's first element by index, and what it shares with the next.
  std::vector<std::size_t> firsts;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (starts.count(elements[i].at) != 0) firsts.push_back(i);
  }
  std::vector<std::size_t> leads;
  const std::vector<std::size_t> shared = shared_prefixes(elements, firsts, &leads);
  std::string shares;  // the declarations
  std::string reset;   // their reset at each iteration
  std::size_t alternative = 0;
  std::size_t in_alternative = 0;  // the element's index within its alternative
  const auto share_name = [&](std::size_t j) {
    return "sh" + std::to_string(elements[firsts[j]].at);
  };
  for (std::size_t j = 0; j < shared.size(); ++j) {
    if (shared[j] == 0) continue;
    shares += "  compiled::Shared " + share_name(j) + ";\n";
    reset += "    " + share_name(j) + ".state = 0;\n";
  }
  const auto rest = k.second ? rests_.end() : rests_.find(k.first);
  rest_at_ = rest != rests_.end() ? rest->second : 0;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const Element& e = elements[i];
    if (rest != rests_.end() && e.at == rest->second) {
      body += "  // " + std::to_string(e.at) +
              " the rest: where the group matched something, the outcome that the rest had\n"
              "  // here when the node was entered here\n"
              "  lead_clean = p.position == sp && p.tvect.count == sc &&\n"
              "               compiled::first_byte(p) == lead_byte;\n"
              "  if (!lead_clean) {\n"
              "    switch (compiled::take_recorded_rest(p, " +
              std::to_string(k.first) +
              ", budget)) {\n"
              "      case compiled::kShareFailed:\n        goto fail;\n"
              "      case compiled::kShareTaken:\n        goto done;\n"
              "      default:\n        break;\n    }\n  }\n";
      used_.insert("fail");
    }
    if (starts.count(e.at) != 0) {
      alternative =
          static_cast<std::size_t>(std::find(firsts.begin(), firsts.end(), i) - firsts.begin());
      in_alternative = 0;
    } else {
      ++in_alternative;
    }
    // What the alternative takes from the one before it ends here.
    const bool takes = alternative > 0 && shared[alternative - 1] != 0;
    const std::size_t lead = leads[alternative];
    if (starts.count(e.at) != 0) {  // reached from elsewhere
      s_known_ = false;
      tested_.reset();
    }
    if (takes && in_alternative == lead + shared[alternative - 1]) {
      body += "s" + std::to_string(e.at) + ":  // after the elements shared\n";
      s_known_ = false;  // reached from elsewhere
      tested_.reset();
    }
    if (shared[alternative] != 0 && in_alternative == lead + shared[alternative]) {
      body += "  compiled::share_done(p, " + share_name(alternative) + ");\n";
    }
    if (starts.count(e.at) != 0) {
      body += "@@a" + std::to_string(e.at) + "\n";  // kept when jumped to
      if (e.at == k.first) body += dispatch(k, ordered);
      const Alternative& a = program.alternative(e.at);
      if (a.rejects) {
        const std::string to = target(k, e.at);
        std::string second;
        if (a.second != 0) {
          second = a.second >= 'A' && a.second <= 'Z'
                       ? " ||\n        (p.text[s + 1] & 0xDF) != " + character(a.second)
                       : " ||\n        p.text[s + 1] != " + hex(a.second);
        }
        // The next non-blank character is found whatever the budget, so that the
        // elements after the test (and those the dispatch jumps to) find it in `s`.
        body += "  s = compiled::skip_blanks(p, p.position);\n";
        // A first element that tests the next characters itself, failing without
        // effect to the same place, makes the test (which always runs at depth 0) its
        // own second copy.
        const bool tests_itself =
            a.depth == 0 && !takes &&
            ((e.op == Op::KEYWORD && t_[e.at + 1] > 0) || e.op == Op::EOL ||
             (e.op == Op::ACTION && t_[e.at + 1] >= 2 && word(e.at + 2) == kCharRange));
        if (!tests_itself) {
          body += "  if (budget > " + std::to_string(a.depth) +
                  " + kBudgetFloor) {\n"
                  "    if (!compiled::in_set(" +
                  set_name(set_of(a)) + ", p.text[s])" + second + ") goto " + to + ";\n  }\n";
        }
        s_known_ = true;
        tested_ = Tested{set_of(a), a.depth};
      }
      body += "@@e" + std::to_string(e.at) + "\n";
    }
    // Where the shared elements start: after the alternative's leading EMITs.
    if (in_alternative == lead) {
      if (shared[alternative] != 0) {
        body += "  compiled::share_start(p, " + share_name(alternative) + ");\n";
      }
      if (takes) {
        const std::size_t after = firsts[alternative] + lead + shared[alternative - 1];
        body += "  switch (compiled::share_taken(p, " + share_name(alternative - 1) +
                ")) {\n    case compiled::kShareFailed:\n      goto " + target(k, e.at) +
                ";\n    case compiled::kShareTaken:\n      goto s" +
                std::to_string(elements[after].at) + ";\n    default:\n      break;\n  }\n";
      }
    }
    if (starts.count(e.at) != 0) next_char_.reset();  // reached from elsewhere
    next_element_ = i + 1 < elements.size() ? &elements[i + 1] : nullptr;
    if (!element(k, e, last, &body)) return false;
    next_char_ = next_known(e);
    // What still holds after the element: EMIT and the like move nothing; a RANGE and
    // an EOL leave the position on the character they found.
    const bool still = e.op == Op::NOP || e.op == Op::NOTE || e.op == Op::TRACE_ON ||
                       e.op == Op::TRACE_OFF || (e.op == Op::ACTION && emitted(e) != 0) ||
                       (e.op == Op::ACTION && t_[e.at + 1] == 1 && word(e.at + 2) == kEmitWords);
    const bool finds = e.op == Op::EOL ||
                       (e.op == Op::ACTION && t_[e.at + 1] >= 2 && word(e.at + 2) == kCharRange);
    s_known_ = finds || (s_known_ && still);
    if (!still) tested_.reset();
    const uint16_t found = program.step(e.at).on_failure;
    if (found != kNoStop) failure_blocks.insert(found);
  }
  // What a failure leads to.
  const std::string restore = k.second ? "  p.position = rp;\n  p.tvect.count = rc;\n"
                                       : "  p.position = sp;\n  p.tvect.count = sc;\n";
  for (const std::size_t found : failure_blocks) {
    const std::string label = "f" + std::to_string(found);
    if (used_.count(label) == 0) continue;
    body += label + ":  // the next alternative or the group's end\n";
    if (op(found) == Op::ALT) {
      // The alternative that this ALT closes, when it shares with the next.
      for (std::size_t j = 0; j + 1 < firsts.size(); ++j) {
        if (shared[j] != 0 && elements[firsts[j + 1] - 1].at == found) {
          body += "  compiled::share_failed(p, " + share_name(j) + ");\n";
        }
      }
      body += restore + "  if (p.aborted) goto fail;\n";
      if (found + 1 < t_.size()) {
        used_.insert("a" + std::to_string(found + 1));
        body += "  goto a" + std::to_string(found + 1) + ";\n";
      } else {
        used_.insert("bad");
        body += "  goto bad;\n";
      }
    } else {
      if (found != last) return fails("a group body with two ends", found);
      const unsigned minimum = t_[found + kEndgroupMin];
      if (minimum > 0) {
        body += "  if ((iterations & 0xFF) < " + std::to_string(minimum) + ") goto fail;\n";
      }
      body += restore + "  return true;\n";
    }
  }
  if (used_.count("iterate") != 0) {
    const unsigned maximum = t_[last + kEndgroupMax];
    body += "iterate:\n";
    if (maximum > 1) {  // the count after the first iteration is 1
      used_.insert("a" + std::to_string(k.first));
      body += "  ++iterations;\n  if ((iterations & 0xFF) < " + std::to_string(maximum) +
              ") {\n    rp = p.position;\n    rc = p.tvect.count;\n" + reset + "    goto a" +
              std::to_string(k.first) + ";\n  }\n";
    }
    body += "  return true;\n";
  }
  if (used_.count("bad") != 0) {
    body += "bad:\n  abort_parse(p, kFailBadTable);\n  goto fail;\n";
  }
  body += "fail:\n  return compiled::fail(p, sp, sc);\n";
  // The alternatives' labels, where something jumps to them.
  std::string labelled;
  for (std::size_t from = 0; from < body.size();) {
    std::size_t to = body.find('\n', from);
    if (to == std::string::npos) to = body.size();
    const std::string line = body.substr(from, to - from);
    if (line.rfind("@@", 0) != 0) {
      labelled += line + "\n";
    } else if (used_.count(line.substr(2)) != 0) {
      labelled += line.substr(2) + ":\n";
    }
    from = to + 1;
  }

  std::string f = rule_comment(k) + "bool " + name(k) + "(Parse& p, int budget) {\n" +
                  "  const uint16_t sp = p.position;\n  const uint16_t sc = p.tvect.count;\n";
  if (k.second) {
    f += "  [[maybe_unused]] uint16_t rp = sp;\n  [[maybe_unused]] uint16_t rc = sc;\n"
         "  [[maybe_unused]] uint16_t iterations = 0;\n";
  }
  f += shares;
  if (rest != rests_.end()) {
    // The node tells enter_recorded, as it returns, whether its group matched nothing.
    f += "  bool lead_clean = false;\n  const uint8_t lead_byte = compiled::first_byte(p);\n";
    std::string told;
    for (std::size_t from = 0; from < labelled.size();) {
      std::size_t to = labelled.find('\n', from);
      if (to == std::string::npos) to = labelled.size();
      const std::string line = labelled.substr(from, to - from);
      if (line == "  return true;" || line == "  return compiled::fail(p, sp, sc);") {
        told += "  p.recorded_lead_clean = lead_clean;\n";
      }
      told += line + "\n";
      from = to + 1;
    }
    labelled = told + "done:\n  p.recorded_lead_clean = lead_clean;\n  return true;\n";
  }
  f += "  [[maybe_unused]] uint16_t s = 0;\n  [[maybe_unused]] uint8_t ch = 0;\n"
       "  [[maybe_unused]] int b = 0;\n"
       "  if (budget <= kBudgetFloor) {\n    abort_parse(p, kFailBudget);\n    goto fail;\n  }\n";
  functions_ += f + labelled + "}\n\n";
  return true;
}

bool Compiler::run(std::string_view entry, std::string_view source_name, std::string* code) {
  if (t_.empty() || t_.size() > kProgramOffsets) return fails("a table of this size", t_.size());
  program.start(t_, GRAMMAR_ACTION);
  // The nodes: from the start, each after an END at group depth 0.
  std::vector<std::size_t> nodes{0};
  int depth = 0;
  for (std::size_t at = 0; at < t_.size();) {
    const Step& s = program.step(at);
    if (s.size == 0) return fails("an element that cannot be decoded", at);
    if (op(at) == Op::GROUP) ++depth;
    if (op(at) == Op::ENDGROUP) --depth;
    at += s.size;
    if (op(at - s.size) == Op::END && depth == 0 && at < t_.size()) nodes.push_back(at);
  }
  for (const std::size_t node : nodes) want({node, false});
  // The activations, found before any is compiled. A node that an alternative begins
  // with, where an earlier alternative of the same activation begins with a group (after
  // at most one element before it) whose body has an alternative that begins with the
  // same node, is entered twice at the same place whenever the earlier alternative fails
  // after it: its outcomes are recorded.
  std::map<Key, std::vector<std::vector<Element>>> alternatives;  // each activation's
  for (std::size_t i = 0; i < queue_.size(); ++i) {
    const Key k = queue_[i];  // a copy: the walk adds to the queue
    std::vector<Element> elements;
    std::size_t last = 0;
    if (!walk(k, &elements, &last)) return false;
    std::vector<std::vector<Element>>& list = alternatives[k];
    list.emplace_back();
    for (const Element& e : elements) {
      if (e.op == Op::ALT) {
        list.emplace_back();
      } else {
        list.back().push_back(e);
      }
    }
  }
  // The activations that can reach an ACCEPT, themselves or through those they enter.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [k, list] : alternatives) {
      if (accepts_.count(k) != 0) continue;
      bool accepts = false;
      for (const std::vector<Element>& a : list) {
        for (const Element& e : a) {
          accepts = accepts || e.op == Op::ACCEPT ||
                    (e.op == Op::CALL && accepts_.count(Key{word(e.at + 1), false}) != 0) ||
                    (e.op == Op::GROUP && accepts_.count(Key{e.at + 1, true}) != 0);
        }
      }
      if (accepts) grew = accepts_.insert(k).second || grew;
    }
  }
  const auto begins_with = [&](const std::vector<Element>& a, std::size_t node) {
    return !a.empty() && a[0].op == Op::CALL && word(a[0].at + 1) == node;
  };
  for (const auto& [k, list] : alternatives) {
    for (std::size_t i = 1; i < list.size(); ++i) {
      if (list[i].empty() || list[i][0].op != Op::CALL) continue;
      const std::size_t node = word(list[i][0].at + 1);
      if (!program.entry(node, false).nests) continue;
      for (std::size_t j = 0; j < i; ++j) {
        for (std::size_t e = 0; e < list[j].size() && e < 2; ++e) {
          if (list[j][e].op != Op::GROUP) continue;
          for (const std::vector<Element>& inner : alternatives[Key{list[j][e].at + 1, true}]) {
            if (begins_with(inner, node)) recorded_.insert(node);
          }
        }
      }
    }
  }
  // A recorded node of one alternative that begins with an optional group: entered
  // where the group matches nothing, its outcome is that of its rest there. Entered
  // before that place with the group matching up to it (a NOT before a bracket that an
  // earlier alternative entered the node at, past its own NOT), its rest would run there
  // again: it takes that outcome instead.
  for (const std::size_t node : recorded_) {
    const std::vector<std::vector<Element>>& list = alternatives[Key{node, false}];
    if (list.size() != 1 || list[0].size() < 3 || list[0][0].op != Op::GROUP) continue;
    if (t_[program.step(list[0][0].at + 1).level_end + kEndgroupMin] != 0) continue;
    rests_[node] = list[0][1].at;
  }
  for (std::size_t i = 0; i < queue_.size(); ++i) {
    if (!activation(queue_[i])) return false;
  }
  std::string& c = *code;
  c = "// Generated by gramcc from " + std::string(source_name) + ". Do not edit.\n";
  c += "// " + std::to_string(nodes.size()) + " nodes, " + std::to_string(queue_.size()) +
       " activations, " + std::to_string(sets_.size()) + " character sets\n\n";
  c += "namespace {\n\n" + sets_code_ + "\n";
  for (const Key& k : queue_) c += "bool " + name(k) + "(Parse& p, int budget);\n";
  c += "\n" + functions_ + "}  // namespace\n\n";
  c += "inline constexpr uint32_t " + std::string(entry) +
       "_table_size = " + std::to_string(t_.size()) + ";\n";
  char hash[16];
  std::snprintf(hash, sizeof hash, "0x%08Xu", compiled::table_hash(t_.data(), t_.size()));
  c += "inline constexpr uint32_t " + std::string(entry) + "_table_hash = " + hash + ";\n\n";
  c += "bool " + std::string(entry) +
       "(Parse& p, uint16_t start_node, bool* success) {\n"
       "  switch (start_node) {\n";
  for (const std::size_t node : nodes) {
    c += "    case " + std::to_string(node) + ":\n      *success = " + name({node, false}) +
         "(p, kBudgetStart);\n      return true;\n";
  }
  c += "    default:\n      return false;\n  }\n}\n";
  return true;
}

}  // namespace

bool compile_table(std::span<const uint8_t> table, std::string_view entry,
                   std::string_view source_name, std::string* code, std::string* error,
                   const std::vector<RuleText>& rules) {
  Compiler compiler(table, error, rules);
  return compiler.run(entry, source_name, code);
}

std::vector<RuleText> rules_of(const Grammar& grammar, std::string_view source) {
  std::vector<RuleText> rules;
  for (const Grammar::Place& at : grammar.places) {
    if (at.node >= grammar.nodes.size()) continue;
    rules.push_back({at.first, at.group_body, grammar.nodes[at.node].first,
                     source_text(source, at.begin, at.end)});
  }
  return rules;
}
