// Highlighting from the catalogue (statements, SET options, jumps, domain roles) and
// from the grammar source (the operator, relation and logic-op nodes).
#include "generators/hlgen/hlgen.h"

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "generators/grammar_source/grammar_source.h"
#include "grammar/statements.h"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// A keyword as a pattern: letters match in either case through the pattern's own
// flag; "~" keywords take any longer spelling.
struct Word {
  std::string keyword;
  bool skips_rest;
};

// The keywords a node's alternatives start with (its "KW" elements, in groups too).
void keywords_of(const std::vector<SourceAlternative>& alternatives,
                 std::vector<std::string>* out) {
  for (const SourceAlternative& a : alternatives) {
    for (const SourceElement& e : a.elements) {
      if (e.kind == SourceElement::Kind::kKeyword) out->push_back(e.text);
      if (e.kind == SourceElement::Kind::kGroup) keywords_of(e.alternatives, out);
    }
  }
}

const SourceNode* node_named(const GrammarSource& g, std::string_view name) {
  for (const SourceNode& n : g.nodes) {
    if (n.name == name) return &n;
  }
  return nullptr;
}

// Oniguruma and Vim both take "\\" for a backslash; the one-character operators go in
// a bracket expression.
std::string bracket_of(const std::vector<std::string>& chars) {
  std::string out = "[";
  for (const std::string& c : chars) {
    if (c == "-") continue;  // last, where it stands for itself
    if (c == "\\" || c == "^" || c == "]") out += "\\";
    out += c;
  }
  out += "-]";
  return out;
}

// "MESS\\w*|GOTO" for the TextMate grammar, "MESS\\w*\\|GOTO" for Vim.
std::string alternation(const std::vector<Word>& words, bool vim) {
  std::string out;
  for (const Word& w : words) {
    if (!out.empty()) out += vim ? "\\|" : "|";
    for (const char c : w.keyword) {
      if (c == '^' || c == '@') out += "\\";
      out.push_back(c);
    }
    if (w.skips_rest) out += vim ? "[A-Za-z0-9^_]*" : "[A-Za-z0-9^_]*";
  }
  return out;
}

// Longer keywords first, so that a pattern never stops inside a longer one.
void longest_first(std::vector<Word>* words) {
  std::stable_sort(words->begin(), words->end(), [](const Word& a, const Word& b) {
    return a.keyword.size() > b.keyword.size();
  });
}

}  // namespace

std::optional<std::string> write_highlighting(std::string_view grammar_source, Highlighting* out) {
  GrammarSource g;
  if (const auto failure = read_grammar_source(grammar_source, &g)) {
    return "script.gram:" + std::to_string(failure->line) + ": " + failure->message;
  }
  std::vector<std::string> operator_chars;
  std::vector<std::string> operator_words;
  for (const char* name : {"operator", "sign", "relation", "logic-op"}) {
    const SourceNode* n = node_named(g, name);
    if (n == nullptr) return std::string("script.gram: no node ") + name;
    std::vector<std::string> kws;
    keywords_of(n->alternatives, &kws);
    for (const std::string& k : kws) {
      auto& list = k.size() == 1 && !std::isalpha(static_cast<unsigned char>(k[0]))
                       ? operator_chars
                       : operator_words;
      if (std::find(list.begin(), list.end(), k) == list.end()) list.push_back(k);
    }
  }
  if (const SourceNode* n = node_named(g, "condition")) {  // NOT
    std::vector<std::string> kws;
    keywords_of(n->alternatives, &kws);
    for (const std::string& k : kws) {
      if (std::find(operator_words.begin(), operator_words.end(), k) == operator_words.end())
        operator_words.push_back(k);
    }
  }

  std::vector<Word> statements;
  std::vector<Word> jumps;  // whose operands start with the label
  std::set<std::string> seen;
  for (const StatementFacts& s : kStatementCatalogue) {
    if (s.keyword[0] == '\0' || !seen.insert(s.keyword).second) continue;
    statements.push_back({s.keyword, s.skips_rest});
    if (s.jumps && std::string_view(s.operands).starts_with("label")) {
      jumps.push_back({s.keyword, s.skips_rest});
    }
  }
  std::vector<Word> options;
  for (const SetOptionFacts& o : kSetOptionCatalogue) options.push_back({o.keyword, o.skips_rest});
  std::vector<Word> openers, closers;
  std::set<std::string> open_seen, close_seen;
  for (const StatementFacts& s : kStatementCatalogue) {
    if (s.keyword[0] == '\0' || s.code >= kStatementTableSize) continue;
    if (s.domain.opens && open_seen.insert(s.keyword).second)
      openers.push_back({s.keyword, s.skips_rest});
    if (s.domain.closes != 0 && close_seen.insert(s.keyword).second)
      closers.push_back({s.keyword, s.skips_rest});
  }
  for (auto* list : {&statements, &jumps, &options, &openers, &closers}) longest_first(list);

  const std::string label_chars = "[A-Za-z0-9@^_]";
  const std::string ops_bracket = bracket_of(operator_chars);
  std::vector<Word> op_words;
  for (const std::string& w : operator_words) op_words.push_back({w, false});

  // Vim: later items win where two start at one place, so the general ones come first.
  std::string v;
  v += "\" Vim syntax file for taviq scripts.\n";
  v += "\" Generated by hlgen from the statement catalogue and script.gram. Do not edit.\n";
  v += "if exists(\"b:current_syntax\")\n  finish\nendif\n\nsyn case ignore\n\n";
  v += "syn match taviqOperator /" + ops_bracket + "/\n";
  v += "syn match taviqOperator /\\<\\%(" + alternation(op_words, true) + "\\)\\>/\n";
  v += "syn match taviqNumber /\\<\\d\\+\\>/\n";
  v += "syn match taviqNumber /\\<0x\\x\\+\\>/\n";
  v += "syn match taviqNumericVar /\\<N\\d\\+\\>/\n";
  v += "syn match taviqStringVar /\\<S\\d\\+\\>/\n";
  v += "syn match taviqDynamicVar /\\<V\\d\\+\\>/\n";
  v += "syn match taviqStatement /^\\s*\\zs\\%(" + alternation(statements, true) + "\\)\\>/\n";
  v += "syn match taviqStatement /^\\s*\\zsSET\\>/ nextgroup=taviqOption skipwhite\n";
  v += "syn match taviqOption /\\%(" + alternation(options, true) + "\\)\\>/ contained\n";
  v += "syn match taviqJump /^\\s*\\zs\\%(" + alternation(jumps, true) +
       "\\)\\>/ nextgroup=taviqLabel skipwhite\n";
  v += "syn match taviqLabel /" + label_chars + "\\+/ contained\n";
  v += "syn match taviqLabelDefinition /^\\s*\\zs" + label_chars + "\\+\\ze:/\n";
  v += "syn region taviqString start=/\"/ skip=/`./ end=/\"/ oneline\n";
  v += "syn match taviqComment /;.*$/\n";
  v += "syn match taviqComment /^\\s*[*;\\x0c].*$/\n\n";
  for (const auto& [group, link] :
       std::vector<std::pair<const char*, const char*>>{{"taviqStatement", "Statement"},
                                                        {"taviqJump", "Statement"},
                                                        {"taviqOption", "Type"},
                                                        {"taviqLabel", "Label"},
                                                        {"taviqLabelDefinition", "Label"},
                                                        {"taviqNumericVar", "Identifier"},
                                                        {"taviqStringVar", "Identifier"},
                                                        {"taviqDynamicVar", "Identifier"},
                                                        {"taviqString", "String"},
                                                        {"taviqNumber", "Number"},
                                                        {"taviqOperator", "Operator"},
                                                        {"taviqComment", "Comment"}}) {
    v += std::string("hi def link ") + group + " " + link + "\n";
  }
  v += "\nlet b:current_syntax = \"taviq\"\n";
  out->vim_syntax = std::move(v);

  // TextMate: the first pattern that matches at the earliest place wins.
  const std::string kw_end = "(?![A-Za-z0-9@^_])";
  ordered_json tm;
  tm["$comment"] = "Generated by hlgen from the statement catalogue and script.gram. Do not edit.";
  tm["name"] = "taviq";
  tm["scopeName"] = "source.taviq";
  tm["fileTypes"] = {"CMD", "cmd"};
  tm["patterns"] = json::array();
  for (const char* p :
       {"comment-line", "label-definition", "set-statement", "jump", "statement", "operands"}) {
    tm["patterns"].push_back({{"include", std::string("#") + p}});
  }
  ordered_json repo;
  repo["comment-line"] = {{"match", "^\\s*[*;\\f].*$"}, {"name", "comment.line.taviq"}};
  repo["label-definition"] = {{"match", "^\\s*(" + label_chars + "+)(:)"},
                              {"captures",
                               {{"1", {{"name", "entity.name.label.taviq"}}},
                                {"2", {{"name", "punctuation.separator.label.taviq"}}}}}};
  repo["set-statement"] = {
      {"match", "(?i)^\\s*(SET)\\s+(" + alternation(options, false) + ")" + kw_end},
      {"captures",
       {{"1", {{"name", "keyword.control.statement.taviq"}}},
        {"2", {{"name", "support.type.option.taviq"}}}}}};
  repo["jump"] = {{"match", "(?i)^\\s*(" + alternation(jumps, false) + ")" + kw_end + "\\s+(" +
                                label_chars + "+)"},
                  {"captures",
                   {{"1", {{"name", "keyword.control.statement.taviq"}}},
                    {"2", {{"name", "entity.name.label.taviq"}}}}}};
  repo["statement"] = {{"match", "(?i)^\\s*(" + alternation(statements, false) + ")" + kw_end},
                       {"captures", {{"1", {{"name", "keyword.control.statement.taviq"}}}}}};
  repo["operands"] = {{"patterns",
                       {{{"include", "#string"}},
                        {{"include", "#comment"}},
                        {{"include", "#variable"}},
                        {{"include", "#number"}},
                        {{"include", "#operator"}}}}};
  // A string never goes past its line: an unclosed one ends there.
  repo["string"] = {{"begin", "\""},
                    {"end", "\"|$"},
                    {"name", "string.quoted.double.taviq"},
                    {"patterns", {{{"match", "`."}, {"name", "constant.character.escape.taviq"}}}}};
  repo["comment"] = {{"match", ";.*$"}, {"name", "comment.line.semicolon.taviq"}};
  repo["variable"] = {{"patterns",
                       {{{"match", "(?i)\\bN\\d+\\b"}, {"name", "variable.other.numeric.taviq"}},
                        {{"match", "(?i)\\bS\\d+\\b"}, {"name", "variable.other.string.taviq"}},
                        {{"match", "(?i)\\bV\\d+\\b"}, {"name", "variable.other.dynamic.taviq"}}}}};
  repo["number"] = {{"match", "(?i)\\b(?:0x[0-9a-f]+|\\d+)\\b"},
                    {"name", "constant.numeric.taviq"}};
  repo["operator"] = {{"patterns",
                       {{{"match", ops_bracket}, {"name", "keyword.operator.taviq"}},
                        {{"match", "(?i)\\b(?:" + alternation(op_words, false) + ")\\b"},
                         {"name", "keyword.operator.word.taviq"}}}}};
  tm["repository"] = repo;
  out->textmate_grammar = tm.dump(2) + "\n";

  const std::string open_rx = "(?i)^\\s*(" + alternation(openers, false) + ")" + kw_end;
  const std::string close_rx = "(?i)^\\s*(" + alternation(closers, false) + ")" + kw_end;
  ordered_json conf;
  conf["$comment"] = "Generated by hlgen from the statement catalogue. Do not edit.";
  conf["comments"] = {{"lineComment", ";"}};
  conf["brackets"] = {{"(", ")"}};
  conf["autoClosingPairs"] = {{{"open", "("}, {"close", ")"}},
                              {{"open", "\""}, {"close", "\""}, {"notIn", {"string"}}}};
  conf["surroundingPairs"] = {{"(", ")"}, {"\"", "\""}};
  conf["folding"] = {{"markers", {{"start", open_rx}, {"end", close_rx}}}};
  conf["indentationRules"] = {{"increaseIndentPattern", open_rx},
                              {"decreaseIndentPattern", close_rx}};
  conf["wordPattern"] = label_chars + "+";
  out->language_configuration = conf.dump(2) + "\n";
  return std::nullopt;
}
