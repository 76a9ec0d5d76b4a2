// The varied script of the whole-run benchmarks, with a Lua file of the same lines for
// luac beside it: lines of every kind people write, each kind a unit of lines that
// stands on its own (a block IF with its ELSE and ENDIF, a jump with the line it makes
// unreachable and its label), so that a script of one kind alone is valid too. Every
// statement of the catalogue (its ordinary line in grammar/script_lines.h) and every
// SET option come round in turn. The share of each kind follows the shipped example
// and the golden fixtures: about a quarter comments and blank lines, a few labels, one
// line in twelve a condition (IF, UNTIL, WHILE), one in twenty a SET.
#pragma once

#include <cctype>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "grammar/script_lines.h"
#include "grammar/statements.h"

namespace bench_mixed {

// One unit of a kind in both languages, line for line.
struct Unit {
  std::vector<std::string> script;
  std::vector<std::string> lua;
};

// A script statement's operands as the arguments of a Lua call: strings, numbers and
// names in their order (names in lower case, Lua's reserved words with "_" after).
inline std::string lua_call(const std::string& function, const std::string& operands) {
  static const char* const kReserved[] = {"and",   "break", "do",       "else", "elseif", "end",
                                          "false", "for",   "function", "goto", "if",     "in",
                                          "local", "nil",   "not",      "or",   "repeat", "return",
                                          "then",  "true",  "until",    "while"};
  std::string args;
  const auto add = [&](const std::string& arg) { args += (args.empty() ? "" : ", ") + arg; };
  for (std::size_t i = 0; i < operands.size();) {
    const unsigned char c = static_cast<unsigned char>(operands[i]);
    if (c == '"') {
      const std::size_t end = operands.find('"', i + 1);
      const std::size_t stop = end == std::string::npos ? operands.size() : end;
      add("[[" + operands.substr(i + 1, stop - i - 1) + "]]");
      i = stop + 1;
    } else if (std::isalnum(c) || c == '_') {
      std::size_t end = i;
      std::string word;
      while (end < operands.size() &&
             (std::isalnum(static_cast<unsigned char>(operands[end])) || operands[end] == '_')) {
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(operands[end])));
        ++end;
      }
      if (std::isdigit(static_cast<unsigned char>(word[0]))) {
        std::size_t digits = 0;
        while (digits < word.size() && std::isdigit(static_cast<unsigned char>(word[digits])))
          ++digits;
        if (digits < word.size()) word = "x" + word;  // 3A: not a Lua number
      }
      for (const char* r : kReserved) {
        if (word == r) word += "_";
      }
      add(word);
      i = end;
    } else {
      ++i;
    }
  }
  return function + "(" + args + ")";
}

// A fixture line "KEYWORD rest" as a Lua call.
inline std::string lua_of_statement(const std::string& line, const std::string& prefix = "") {
  const std::size_t blank = line.find(' ');
  std::string keyword = line.substr(0, blank);
  for (char& c : keyword) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
  return lua_call(prefix + keyword + "_", rest);
}

// The kinds, each a unit of lines; `n` numbers the unit (labels, the statement and
// SET option that come round).
enum class Kind {
  kComment,
  kLabel,
  kAssignment,
  kBracketNest,
  kLongExpression,
  kBlockIf,
  kLineIf,
  kLoop,
  kSet,
  kStatement,
  kWarning,
  kCount
};

inline const char* kind_name(Kind k) {
  static const char* const kNames[] = {"comment",   "label",     "assignment", "bracket-nest",
                                       "long-expr", "block-if",  "line-if",    "loop",
                                       "set",       "statement", "warning"};
  return kNames[static_cast<int>(k)];
}

// The ordinary statements that stand alone: no domain role, no label named; those that
// end the flow are followed by a label, as people write them.
inline std::vector<const script_lines::CodeCase*> standalone_statements() {
  std::vector<const script_lines::CodeCase*> out;
  for (const script_lines::CodeCase& c : script_lines::kStatements) {
    const StatementFacts* f = statement_facts(c.code);
    if (f == nullptr || f->jumps || f->keyword[0] == '\0') continue;
    if (f->domain.opens || f->domain.closes != 0 || f->domain.inside != 0) continue;
    out.push_back(&c);
  }
  return out;
}

inline Unit unit(Kind k, unsigned n) {
  const std::string t = std::to_string(n % 1000000);
  const std::string label = "M" + t;
  const std::string lua_label = "m" + t;
  switch (k) {
    case Kind::kComment:
      // In Lua each round of units is the body of a function called at once (a function
      // may hold at most 32,767 labels): the comment unit that starts a round starts it.
      return {{"; comment line of the varied benchmark script", "* a starred comment line", ""},
              {"-- comment line of the varied benchmark script", "--[[ a starred comment ]]", ""}};
    case Kind::kLabel:
      return {{"L" + t + ":"}, {"::l" + t + "::"}};
    case Kind::kAssignment:
      return {{"N1 = N2 + 3", "S1 = \"ATDT\" & S2", "N4 = N3[2] * 7"},
              {"n1 = n2 + 3", "s1 = \"ATDT\" .. s2", "n4 = n3[2] * 7"}};
    case Kind::kBracketNest:
      return {{"N6 = (((N2 + 1)))", "N5 = ((N1 + 2) * (N3 - (N4 / 2)))"},
              {"n6 = (((n2 + 1)))", "n5 = ((n1 + 2) * (n3 - (n4 / 2)))"}};
    case Kind::kLongExpression:
      return {{"N7 = N1 + N2 * 3 - N4 / 2 + N5 * (N6 - 1) + 100 - N8 * N9",
               "S3 = \"ATDT\" & S2 & \"W\" & S4(1:4) & \"x\" & S5 & \"end\"",
               "TRANSMIT \"AT&F\" & S1 & \"^M\" & S2 & \"E0V1\" & S3"},
              {"n7 = n1 + n2 * 3 - n4 / 2 + n5 * (n6 - 1) + 100 - n8 * n9",
               "s3 = \"ATDT\" .. s2 .. \"W\" .. sub(s4, 1, 4) .. \"x\" .. s5 .. \"end\"",
               "transmit(\"AT&F\" .. s1 .. \"^M\" .. s2 .. \"E0V1\" .. s3)"}};
    case Kind::kBlockIf:
      return {{"IF N1 GT 10 AND (N2 LT 5 OR NOT CONNECTED)", "    MESSAGE \"online\"", "ELSE",
               "    HANGUP", "ENDIF"},
              {"if n1 > 10 and (n2 < 5 or not connected) then", "    message(\"online\")", "else",
               "    hangup()", "end"}};
    case Kind::kLineIf:
      return {{"IF NOT (N1 EQ 3) GOTO " + label, "IF CONNECTED AND N3 NE 0 MESSAGE \"on\"",
               label + ":"},
              {"if not (n1 == 3) then goto " + lua_label + " end",
               "if connected and n3 ~= 0 then message(\"on\") end", "::" + lua_label + "::"}};
    case Kind::kLoop:
      return {{"DO", "    INC N7", "UNTIL (N7 GE 5 OR FAILURE) AND NOT EOF",
               "WHILE N8 LT 10 AND NOT (N9 EQ 2 OR N9 EQ 3)", "    INC N8", "ENDWHILE"},
              {"repeat", "    n7 = n7 + 1", "until (n7 >= 5 or failure) and not eof()",
               "while n8 < 10 and not (n9 == 2 or n9 == 3) do", "    n8 = n8 + 1", "end"}};
    case Kind::kSet: {
      constexpr std::size_t kOptions =
          sizeof script_lines::kSetOptions / sizeof script_lines::kSetOptions[0];
      const std::string option = script_lines::kSetOptions[n % kOptions].line;
      return {{"SET " + option}, {lua_of_statement(option, "set_")}};
    }
    case Kind::kStatement: {
      static const std::vector<const script_lines::CodeCase*> statements = standalone_statements();
      const script_lines::CodeCase& c = *statements[n % statements.size()];
      Unit u{{c.line}, {lua_of_statement(c.line)}};
      const StatementFacts* f = statement_facts(c.code);
      if (f != nullptr && f->ends_flow) {
        u.script.push_back("E" + t + ":");
        u.lua.push_back("::e" + t + "::");
      }
      return u;
    }
    case Kind::kWarning:
      return {{"GOTO W" + t, "MESSAGE \"cannot be reached\"", "W" + t + ":"},
              {"goto w" + t, "message(\"cannot be reached\")", "::w" + t + "::"}};
    case Kind::kCount:
      break;
  }
  return {};
}

// The kinds of one round of the varied script, in the order they are written: a round
// is 55 to 57 lines.
inline constexpr Kind kRound[] = {
    Kind::kComment,   Kind::kAssignment,  Kind::kStatement, Kind::kStatement,
    Kind::kBlockIf,   Kind::kStatement,   Kind::kComment,   Kind::kSet,
    Kind::kStatement, Kind::kBracketNest, Kind::kStatement, Kind::kLineIf,
    Kind::kStatement, Kind::kLoop,        Kind::kComment,   Kind::kLongExpression,
    Kind::kStatement, Kind::kSet,         Kind::kStatement, Kind::kAssignment,
    Kind::kStatement, Kind::kSet,         Kind::kWarning,   Kind::kStatement,
    Kind::kLabel,     Kind::kComment,     Kind::kStatement,
};

// Appends units until the script has at least `lines` lines; a script of one kind
// alone when `only` is not kCount. Each kind's units are numbered on their own, so
// that every statement and SET option comes round.
inline void write(unsigned long lines, Kind only, std::string* script, std::string* lua) {
  unsigned long written = 0;
  unsigned counters[static_cast<int>(Kind::kCount)] = {};
  bool opened = false;  // a Lua function is open
  std::string last;     // the Lua file's last line, written at the end
  while (written < lines) {
    for (std::size_t i = 0; i < std::size(kRound); ++i) {
      const Kind kind = only == Kind::kCount ? kRound[i] : only;
      Unit u = unit(kind, counters[static_cast<int>(kind)]++);
      if (i == 0 && u.lua.size() == 3) {  // a round's first unit is a comment's: 3 lines
        u.lua[1] = "(function() --[[ a starred comment ]]";
        if (opened) u.lua[0] = "end)() -- comment line of the varied benchmark script";
        opened = true;
      }
      for (const std::string& line : u.script) *script += line + "\r\n";
      for (const std::string& line : u.lua) {
        *lua += last;
        last = line + "\n";
      }
      written += u.script.size();
      if (written >= lines) break;
    }
  }
  // The last line closes the open function: in place of a comment or a blank line, or
  // after the statement on it.
  if (opened && !last.empty()) {
    last.pop_back();
    last = last.empty() || last.rfind("--", 0) == 0 ? "end)()\n" : last + " end)()\n";
  }
  *lua += last;
}

}  // namespace bench_mixed
