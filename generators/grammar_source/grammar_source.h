// The grammar source notation (script.gram's opening comment describes it) read into a
// tree of nodes, alternatives and elements, each with its line and its place in the
// source. The one reader of grammar sources: gramasm lays the tree out as the table,
// gramcc names its functions from it, stmtcat finds the statements in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/table_format.h"

struct SourceAlternative;

struct SourceElement {
  enum class Kind : uint8_t {
    kKeyword,  // text: the keyword's bytes; values: what it appends
    kCall,     // text: the node called
    kTilde,    // a call of the tilde node
    kGroup,    // alternatives, min..max
    kSimple,   // op: an element without operands (NUMBER, EOL, ACCEPT, ...)
    kText,     // TEXT: text holds the delimiters
    kNote,     // NOTE: text holds the note
    kName,     // NAME_ACTION: values are its words
    kAction,   // SKIP_WORD, EMIT, RANGE, ACTION: values are the words as the table holds
               // them (EMIT and RANGE with their selector first)
    kBytes,    // BYTES: values are the bytes
  };
  Kind kind = Kind::kSimple;
  Op op = Op::NOP;
  int line = 0;
  std::string text;
  std::vector<uint32_t> values;
  std::vector<SourceAlternative> alternatives;
  uint8_t min = 1;
  uint8_t max = 1;
  std::size_t begin = 0;  // the element's text in the source, [begin, end)
  std::size_t end = 0;
};

struct SourceAlternative {
  int line = 0;  // where it starts (the line of its first element, or of the "|" before it)
  std::vector<SourceElement> elements;
  std::size_t begin = 0;  // its text in the source, [begin, end)
  std::size_t end = 0;
};

struct SourceNode {
  std::string name;
  int line = 0;
  std::vector<SourceAlternative> alternatives;
  std::size_t begin = 0;  // the body's text in the source, [begin, end)
  std::size_t end = 0;
};

struct GrammarSource {
  std::vector<SourceNode> nodes;  // in source order; the first is the start node
  std::string tilde;              // the node "~" calls; empty when none is declared
  int tilde_line = 0;
  int first_tilde_line = 0;  // the first "~", 0 when none is written
};

struct SourceFailure {
  int line;
  std::string message;
};

// Reads a whole source. Fails at the first fault of the notation: a bad token, a
// misplaced bracket, a value above its limit, a node defined twice. Whether every
// called node exists is the assembler's to check.
[[nodiscard]] std::optional<SourceFailure> read_grammar_source(std::string_view source,
                                                               GrammarSource* out);

// The source text [begin, end) as one line: comments dropped, each run of blanks and
// line ends one blank, none at either end.
[[nodiscard]] std::string source_text(std::string_view source, std::size_t begin, std::size_t end);
