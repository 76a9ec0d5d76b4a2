// The grammar source's tree: what each element reads as, where nodes, alternatives and
// elements lie in the source, the one-line rule text, and where gramasm's table places
// each node and group body.
#include "generators/grammar_source/grammar_source.h"

#include <gtest/gtest.h>

#include "generators/gramasm/assembler.h"

namespace {

using K = SourceElement::Kind;

// Cuts [begin, end) out of the source exactly as written, with its comments and line ends, whereas
// source_text folds the same range onto one line.
std::string span(std::string_view source, std::size_t begin, std::size_t end) {
  return std::string(source.substr(begin, end - begin));
}

// Every case places its body alone in node S, so the tree must hold one alternative with one
// element, and that element's kind, text, values, extent and line can be compared directly.
// SKIP_WORD, EMIT and RANGE all read as kAction and are told apart by their first value, 0, 1 or
// 2; ACTION(9) gives just its own 9.
TEST(GrammarSource, EachElementReadsAsItsKind) {
  struct Case {
    const char* name;
    const char* body;
    K kind;
    std::string text;
    std::vector<uint32_t> values;
  };
  const Case cases[] = {
      {"keyword", "\"ON\"=1", K::kKeyword, "ON", {1}},
      {"keyword, two values", "\"N\"=(0,2)", K::kKeyword, "N", {0, 2}},
      {"keyword, no value", "\"X\"", K::kKeyword, "X", {}},
      {"call", "other", K::kCall, "other", {}},
      {"tilde", "~", K::kTilde, "", {}},
      {"simple", "EOL", K::kSimple, "", {}},
      {"text", "TEXT(\";\")", K::kText, ";", {}},
      {"note", "NOTE(\"n\")", K::kNote, "n", {}},
      {"name with words", "NAME_ACTION(5)", K::kName, "", {5}},
      {"skip word", "SKIP_WORD", K::kAction, "", {0}},
      {"emit", "EMIT(0x0105, 7)", K::kAction, "", {1, 0x0105, 7}},
      {"range", "RANGE('A', 'Z')", K::kAction, "", {2, 'A', 'Z'}},
      {"action", "ACTION(9)", K::kAction, "", {9}},
      {"bytes", "BYTES(1, 2)", K::kBytes, "", {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = std::string("tilde other\nnode S: ") + c.body + "\nnode other: EOL";
    GrammarSource g;
    const auto failure = read_grammar_source(source, &g);
    ASSERT_FALSE(failure) << failure->message;
    ASSERT_EQ(g.nodes.size(), 2u);
    ASSERT_EQ(g.nodes[0].alternatives.size(), 1u);
    // The size checks are ASSERTs because the indexing after them would read past an empty vector;
    // a failure ends the whole test, not just this case.
    ASSERT_EQ(g.nodes[0].alternatives[0].elements.size(), 1u);
    const SourceElement& e = g.nodes[0].alternatives[0].elements[0];
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(e.values, c.values);
    // The extent takes in the operands and the closing parenthesis: for the two-value keyword it
    // runs from the opening quote to the ")" after 2.
    EXPECT_EQ(span(source, e.begin, e.end), c.body);
    EXPECT_EQ(e.line, 2);
  }
}

TEST(GrammarSource, NodesAlternativesAndGroupsWithTheirPlaces) {
  const std::string source =
      "# a comment\n"
      "node first:\n"
      "    \"A\" { \"B\" | C }1..3   # trailing\n"
      "  | [ D ]\n"
      "  |\n"
      "node C: \"C\"\n"
      "node D: \"D\"\n";
  GrammarSource g;
  const auto failure = read_grammar_source(source, &g);
  ASSERT_FALSE(failure) << failure->message;
  ASSERT_EQ(g.nodes.size(), 3u);
  const SourceNode& first = g.nodes[0];
  EXPECT_EQ(first.name, "first");
  EXPECT_EQ(first.line, 2);
  ASSERT_EQ(first.alternatives.size(), 3u);  // the last one empty
  EXPECT_TRUE(first.alternatives[2].elements.empty());
  EXPECT_EQ(first.alternatives[1].line, 4);
  const SourceElement& repeat = first.alternatives[0].elements[1];
  ASSERT_EQ(repeat.kind, K::kGroup);
  EXPECT_EQ(repeat.min, 1);
  EXPECT_EQ(repeat.max, 3);
  // The repeat count belongs to the group's extent, so the range ends after the 3 and not at the
  // brace.
  EXPECT_EQ(span(source, repeat.begin, repeat.end), "{ \"B\" | C }1..3");
  ASSERT_EQ(repeat.alternatives.size(), 2u);
  EXPECT_EQ(repeat.alternatives[1].elements[0].text, "C");
  // Square brackets make a group too, told from a repeat only by its bounds of 0 and 1.
  const SourceElement& optional = first.alternatives[1].elements[0];
  EXPECT_EQ(optional.min, 0);
  EXPECT_EQ(optional.max, 1);
  // The trailing comment goes, while the last "|" stays: the body's extent reaches past it even
  // though its alternative is empty.
  EXPECT_EQ(source_text(source, first.begin, first.end), "\"A\" { \"B\" | C }1..3 | [ D ] |");
  EXPECT_EQ(source_text(source, g.nodes[1].begin, g.nodes[1].end), "\"C\"");

  // The table places: each node at its offset, each group body after its GROUP.
  std::string error;
  const Grammar t = assemble_grammar(source, &error);
  ASSERT_TRUE(t.ok) << error;
  // Three nodes and two groups give five places, each node followed by the groups inside it:
  // first, its { } body, its [ ] body, C, D.
  ASSERT_EQ(t.places.size(), 5u);
  EXPECT_EQ(t.places[0].first, 0);
  EXPECT_FALSE(t.places[0].group_body);
  EXPECT_EQ(t.places[1].first, 5);  // KEYWORD "A" (4 bytes), GROUP
  EXPECT_TRUE(t.places[1].group_body);
  EXPECT_EQ(t.bytes[t.places[1].first - 1], static_cast<uint8_t>(Op::GROUP));
  EXPECT_EQ(t.bytes[t.places[2].first - 1], static_cast<uint8_t>(Op::GROUP));
  // A group body's place keeps the extent of the whole group, brackets included.
  EXPECT_EQ(source_text(source, t.places[2].begin, t.places[2].end), "[ D ]");
  EXPECT_EQ(t.places[3].first, t.offset("C"));
  // The node field counts nodes only, so D is 2 here though its place is the fifth.
  EXPECT_EQ(t.places[4].node, 2u);
}

// Quotes and comments hide each other: a "#" within quotes starts no comment, and a quote within a
// comment opens no string, so the "b" on the next line is still read as plain text.
TEST(GrammarSource, RuleTextOnOneLine) {
  struct Case {
    const char* name;
    const char* source;
    const char* text;
  };
  const Case cases[] = {
      {"blanks and line ends", "a  b\n\t c", "a b c"},
      {"comment dropped", "a # x \"\nb", "a b"},
      {"hash inside a string kept", "\"#\" b", "\"#\" b"},
      {"escaped quote inside a string", "\"a\\\" #\" b", "\"a\\\" #\" b"},
      {"character value", "'#' b", "'#' b"},
      {"blanks inside a string kept", "\"a  b\"", "\"a  b\""},
      {"nothing", "  # only\n", ""},
  };
  for (const Case& c : cases) {
    const std::string_view s = c.source;
    EXPECT_EQ(source_text(s, 0, s.size()), c.text) << c.name;
  }
  // An end past the source is cut to its length: [1, 99) of three characters leaves the last two.
  EXPECT_EQ(source_text("abc", 1, 99), "bc");
}

}  // namespace
