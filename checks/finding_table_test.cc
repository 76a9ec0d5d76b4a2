// Tests of the finding table: every placeholder is one its readers fill, every kind
// the checks report has taviq's text and every event has none, and the texts come out
// filled as taviq prints them.
#include "checks/finding_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "checks/finding_text.h"

namespace {

// Collects the names between each '{' and the next '}', so "duplicate label {label}: first defined
// on line {line}" gives label and line. A null text gives an empty set, so callers can pass
// optional fields without a check. A name used twice counts once, and a '{' with no '}' after it
// ends the scan.
std::set<std::string> placeholders(const char* text) {
  std::set<std::string> names;
  for (std::string_view rest = text == nullptr ? "" : text;;) {
    const size_t open = rest.find('{');
    if (open == std::string_view::npos) break;
    const size_t close = rest.find('}', open);
    if (close == std::string_view::npos) break;
    names.insert(std::string(rest.substr(open + 1, close - open - 1)));
    rest.remove_prefix(close + 1);
  }
  return names;
}

TEST(FindingTable, PlaceholdersAreTheOnesFilled) {
  const std::set<std::string> checker = {"label",    "keyword",    "domain", "closer", "line",
                                         "variable", "bank",       "first",  "last",   "file",
                                         "code",     "unexpected", "classic"};
  const std::set<std::string> classic = {"name", "word", "listed", "start"};
  for (const FindingEntry& entry : kFindingTable) {
    SCOPED_TRACE(entry.id);
    // Rebuilds the id from its three digits: "TQ101" gives 100 + 0 + 1, so "TQ101" again. Another
    // prefix, a leading zero or an extra character makes the two differ.
    EXPECT_EQ(std::string(entry.id),
              "TQ" + std::to_string(100 * (entry.id[2] - '0') + 10 * (entry.id[3] - '0') +
                                    (entry.id[4] - '0')));
    EXPECT_NE(entry.message, nullptr);
    for (const char* text : {entry.message, entry.alternate}) {
      for (const std::string& name : placeholders(text)) EXPECT_TRUE(checker.count(name)) << name;
    }
    // The array has three slots whatever the entry names; unused ones hold a null text and add no
    // names.
    for (const ClassicText& text : entry.classic) {
      for (const std::string& name : placeholders(text.text)) {
        EXPECT_TRUE(classic.count(name)) << name;
      }
    }
    for (const std::string& name : placeholders(entry.classic_detail)) {
      EXPECT_TRUE(classic.count(name)) << name;
    }
    const std::set<std::string> hinted = {"message", "suggestion"};
    // Equality, not membership: a hint that dropped {message} would lose the finding's own text,
    // so both names must be there.
    if (entry.hint != nullptr) {
      EXPECT_EQ(placeholders(entry.hint), hinted);
    }
  }
}

// --explain and the docs read both parts of the explanation of every code.
TEST(FindingTable, EveryCodeIsExplained) {
  for (const FindingEntry& entry : kFindingTable) {
    SCOPED_TRACE(entry.id);
    for (const char* text : {entry.summary, entry.why, entry.fix}) {
      // ASSERT rather than EXPECT, because strlen below must not be given a null pointer.
      ASSERT_NE(text, nullptr);
      EXPECT_GT(std::strlen(text), 10u);
      EXPECT_EQ(text[std::strlen(text) - 1], '.') << text;
    }
  }
}

TEST(FindingTable, EveryKindHasTaviqsTextButTheEvents) {
  // kFlowEnded is taken as the last kind, as finding_text.cc does when it sizes its lookup; a kind
  // numbered after it would be missed by both.
  for (size_t kind = 0; kind <= static_cast<size_t>(FindingKind::kFlowEnded); ++kind) {
    SCOPED_TRACE(kind);
    const FindingKind k = static_cast<FindingKind>(kind);
    // Checks both directions: an event with a text fails, and so does a reported kind without one.
    EXPECT_EQ(classic_of(k).text == nullptr, is_event(k));
  }
  // TQ101 to TQ105 all name kSyntaxError, and classic_of returns the first match, so this holds
  // only while TQ101 comes first.
  EXPECT_EQ(classic_of(FindingKind::kSyntaxError).entry->code, FindingCode::TQ101);
  EXPECT_EQ(classic_of(FindingKind::kUnrecognizedLabel).entry->code, FindingCode::TQ901);
  EXPECT_EQ(classic_of(FindingKind::kIncompleteDomain).entry->code, FindingCode::TQ304);
}

// A '$'-text while its static buffer holds it, up to its '$'; "(null)" for none.
std::string held(const char* text) {
  if (text == nullptr) return "(null)";
  // The copy is needed because the next FINDING_MESSAGE call refills the same buffer.
  return std::string(text, static_cast<size_t>(std::strchr(text, '$') - text) + 1);
}

// The classic texts filled, with their CR LF and '$'.
TEST(FindingTable, ClassicTextsFilled) {
  Finding label_in{FindingKind::kLabelInDomain};
  label_in.domain = DomainEntry{DomainType::WHILE, 12};
  Finding incomplete{FindingKind::kIncompleteDomain};
  incomplete.domain = DomainEntry{DomainType::ELSE, 65535};
  Finding undefined{FindingKind::kUndefinedLabel};
  undefined.label = {'A', 'B', ' ', ' ', ' ', ' ', ' ', ' '};
  Finding overlap{FindingKind::kOverlappedDomain};
  // FINDING_DETAIL returns null unless this is set; FINDING_MESSAGE does not look at it.
  overlap.in_domain = true;
  overlap.domain = DomainEntry{DomainType::DO, 3};
  struct Case {
    const char* what;
    std::string got;
    const char* want;
  };
  const Case cases[] = {
      {"a fixed text", held(FINDING_MESSAGE(Finding{FindingKind::kDuplicateLabel})),
       "WARNING: Duplicate label\r\n$"},
      {"word and start", held(FINDING_MESSAGE(label_in)),
       "WARNING: Label in WHILE domain starting:    12\r\n$"},
      {"listed word, the widest start", held(FINDING_MESSAGE(incomplete)),
       "WARNING: Incomplete IF/ELSE domain starting: 65535\r\n$"},
      {"the whole name", held(FINDING_MESSAGE(undefined)),
       "WARNING: Undefined label: AB      \r\n$"},
      {"the overlap's detail", held(FINDING_DETAIL(overlap)),
       ".......  Current domain is DO starting:     3\r\n$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
  // TQ202 has no classic_detail, so there is no second line to print.
  EXPECT_EQ(FINDING_DETAIL(Finding{FindingKind::kDuplicateLabel}), nullptr);
  EXPECT_EQ(FINDING_MESSAGE(Finding{FindingKind::kDomainOpened}), nullptr);
}

}  // namespace
