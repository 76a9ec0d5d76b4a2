// Random and truncated TVECTs through every check: under the sanitizer build any
// read outside the TVECT buffer or the tables fails the run, and in every build the
// findings, tables and listings must stay what such input can produce.
#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "checks/test_support.h"

namespace {

using Robustness = ChecksTest;

constexpr uint16_t kBankSizes[] = {kNumericVars, kStringVars, kDynamicVars};

// The variable numbers a report names, read back from its lines ("N0-N3, N5" and the
// continuation lines of 14 blanks), for the bank with the letter.
std::set<int> reported_numbers(const std::string& report, char letter) {
  std::set<int> numbers;
  auto number_at = [&report, letter](size_t at, int* value, size_t* end) {
    if (at >= report.size() || report[at] != letter || at + 1 >= report.size() ||
        !std::isdigit(static_cast<unsigned char>(report[at + 1]))) {
      return false;
    }
    *value = 0;
    for (*end = at + 1;
         *end < report.size() && std::isdigit(static_cast<unsigned char>(report[*end])); ++*end) {
      *value = *value * 10 + (report[*end] - '0');
    }
    return true;
  };
  for (size_t at = 0; at < report.size();) {
    int first = 0;
    size_t end = 0;
    if (!number_at(at, &first, &end)) {
      ++at;
      continue;
    }
    int last = first;
    if (end < report.size() && report[end] == '-') number_at(end + 1, &last, &end);
    for (int n = first; n <= last; ++n) numbers.insert(n);
    at = end;
  }
  return numbers;
}

std::set<int> used_numbers(const uint8_t* table, uint16_t size) {
  std::set<int> numbers;
  for (int n = 0; n < size; ++n) {
    if (table[n] != 0) numbers.insert(n);
  }
  return numbers;
}

TEST_F(Robustness, MalformedTvectsStayInBounds) {
  std::mt19937 random(20261220);
  // Fragments that look like tokens, so walks go deep before they meet garbage.
  const uint8_t fragments[][6] = {
      {0x05, 0x01, 'A', 0x00, 0, 0}, {0x05, 0x00, 0, 0, 0, 0},    {0x05, 0x02, 0, 0, 1, 0},
      {0x01, 30, 0, 0, 0, 0},        {0x03, 0xFF, 0, 0, 0, 0},    {0x04, 0x01, 'Z', 0, 0, 0},
      {0x05, 0xFF, 0, 0, 0, 0},      {0x05, 0x01, 0x57, 0, 0, 0},
  };
  const uint16_t codes[] = {0, 1, 18, 37, 47, 54, 57, 59, 61, 86, 87, 89, 117, 154, 168, 1003};
  uint16_t first_line = 0;  // the first line since the tables were last emptied

  // What the end of the source lists: each label never defined, in table order; each
  // open domain, innermost first; and a report of exactly the used variables.
  auto check_listings = [&] {
    std::vector<LabelName> undefined;
    for (uint16_t i = 0; i < label_count; ++i) {
      if (label_table[i].line == kLabelUndefined) undefined.push_back(label_table[i].name);
    }
    const std::vector<DomainEntry> open(domain_stack.begin(), domain_stack.begin() + domain_depth);
    sink_.findings.clear();
    LIST_UNDEFINED_LABELS(sink_);
    LIST_INCOMPLETE_DOMAINS(sink_);
    ASSERT_EQ(sink_.findings.size(), undefined.size() + open.size());
    for (size_t i = 0; i < undefined.size(); ++i) {
      EXPECT_EQ(sink_.findings[i].kind, FindingKind::kUndefinedLabel);
      EXPECT_EQ(sink_.findings[i].label, undefined[i]);
    }
    for (size_t i = 0; i < open.size(); ++i) {
      const Finding& f = sink_.findings[undefined.size() + i];
      EXPECT_EQ(f.kind, FindingKind::kIncompleteDomain);
      EXPECT_EQ(f.domain.type, open[open.size() - 1 - i].type);
      EXPECT_EQ(f.domain.start_line, open[open.size() - 1 - i].start_line);
    }
    EXPECT_EQ(domain_depth, 0);
    take_output();
    REPORT_VARIABLES();
    const std::string report = take_output();
    EXPECT_EQ(reported_numbers(report, 'N'), used_numbers(numeric_used.data(), kNumericVars));
    EXPECT_EQ(reported_numbers(report, 'S'), used_numbers(string_used.data(), kStringVars));
    EXPECT_EQ(reported_numbers(report, 'V'), used_numbers(dynamic_used.data(), kDynamicVars));
  };

  for (int round = 0; round < 20000; ++round) {
    const auto line = static_cast<uint16_t>(round);
    if (round % 500 == 0) {
      if (round > 0) check_listings();
      reset_checks();
      first_line = line;
    }
    TvectBuilder built;
    const uint16_t code = codes[random() % std::size(codes)];
    built.head(code);
    // A third of the lines begin with a label or a label reference of 8 characters from
    // two letters, so that the label table fills and names repeat.
    if (random() % 3 == 0) {
      if (random() % 2 == 0) built.marker();
      for (int i = 0; i < kLabelNameChars; ++i) built.label_chars(random() % 2 ? "A" : "B");
    } else if (random() % 2 == 0) {
      // Or with variable references, numbers in and beyond their banks.
      const int references = 1 + static_cast<int>(random() % 6);
      for (int i = 0; i < references; ++i) {
        built.variable(static_cast<uint16_t>(random() % 3), static_cast<uint32_t>(random() % 110));
      }
    }
    const int pieces = static_cast<int>(random() % 80);
    for (int i = 0; i < pieces; ++i) {
      const auto& piece = fragments[random() % std::size(fragments)];
      const size_t take = 1 + random() % 6;
      for (size_t b = 0; b < take; ++b) built.bytes({piece[b]});
      if (random() % 4 == 0) built.bytes({static_cast<uint8_t>(random())});
    }
    const uint16_t lengths[] = {static_cast<uint16_t>(random() % 300), 0xFFFF, 256, 255};
    line_ = built.load_with_length(lengths[random() % std::size(lengths)], line);

    const uint16_t labels_before = label_count;
    const std::vector<LabelEntry> table_before(label_table.begin(),
                                               label_table.begin() + label_count);
    const uint16_t depth_before = domain_depth;
    const std::vector<DomainEntry> stack_before(domain_stack.begin(),
                                                domain_stack.begin() + domain_depth);
    sink_.findings.clear();
    CHECK_LABEL_DEFINITION(line_, sink_);
    CHECK_DOMAINS(line_, sink_);
    CHECK_VARIABLES(line_, sink_);
    take_output();
    SCOPED_TRACE("line " + std::to_string(line));

    // Every finding concerns this line; a variable walk stops at its first fault; a
    // domain finding names the stack as it stood.
    int variable_faults = 0;
    for (const Finding& f : sink_.findings) {
      EXPECT_EQ(f.line, line);
      switch (f.kind) {
        case FindingKind::kInvalidVariableNumber:
          ++variable_faults;
          ASSERT_LE(f.variable_kind, 2);
          EXPECT_EQ(f.variable_limit, kBankSizes[f.variable_kind]);
          EXPECT_GE(f.variable_number, f.variable_limit);
          break;
        case FindingKind::kUnrecognizedVariable:
          ++variable_faults;
          break;
        case FindingKind::kDuplicateLabel:
          EXPECT_GE(f.first_line, first_line);
          EXPECT_LT(f.first_line, line);
          break;
        case FindingKind::kDomainUnderflow:
          EXPECT_EQ(depth_before, 0);
          break;
        case FindingKind::kDomainOverflow:
          EXPECT_GE(depth_before, kDomainNestingLimit);
          break;
        case FindingKind::kOverlappedDomain:
          ASSERT_GT(depth_before, 0);
          EXPECT_EQ(f.domain.type, stack_before.back().type);
          EXPECT_EQ(f.domain.start_line, stack_before.back().start_line);
          EXPECT_EQ(domain_depth, depth_before);
          break;
        default:
          break;
      }
    }
    EXPECT_LE(variable_faults, 1);

    // A line adds at most its definition and one reference to the label table, and
    // changes an entry only by giving a referenced name its defining line.
    ASSERT_LE(label_count, labels_before + 2);
    for (uint16_t i = 0; i < labels_before; ++i) {
      EXPECT_EQ(label_table[i].name, table_before[i].name);
      if (label_table[i].line != table_before[i].line) {
        EXPECT_EQ(table_before[i].line, kLabelUndefined);
        EXPECT_EQ(label_table[i].line, line);
      }
    }
    for (uint16_t i = labels_before; i < label_count; ++i) {
      EXPECT_TRUE(label_table[i].line == line || label_table[i].line == kLabelUndefined);
    }

    // The statement code decides what happens to the stack: an opener pushes (up to
    // the capacity), a closer pops, CASE and DEFA push and ELSE replaces its IF, each
    // unless it found no domain open or the wrong one; any other line leaves it.
    auto count = [&](FindingKind kind) {
      return std::count_if(sink_.findings.begin(), sink_.findings.end(),
                           [kind](const Finding& f) { return f.kind == kind; });
    };
    const bool has_head = line_.tvect.size() >= 4;
    const bool refused =
        count(FindingKind::kDomainUnderflow) + count(FindingKind::kOverlappedDomain) > 0;
    const bool needs_domain = code == 18 || code == 37 || code == 54 || code == 57 || code == 59 ||
                              code == 61 || code == 1003;
    EXPECT_EQ(count(FindingKind::kDomainUnderflow),
              has_head && needs_domain && depth_before == 0 ? 1 : 0);
    int change = 0;
    if (has_head && (code == 47 || code == 89 || code == 154)) {
      change = depth_before < kDomainCapacity ? 1 : 0;
      EXPECT_EQ(count(FindingKind::kDomainOverflow), depth_before >= kDomainNestingLimit ? 1 : 0);
    } else if (has_head && !refused && (code == 57 || code == 59 || code == 61 || code == 1003)) {
      change = -1;
    } else if (has_head && !refused && (code == 18 || code == 37)) {
      change = depth_before < kDomainCapacity ? 1 : 0;
    } else if (has_head && !refused && code == 54) {
      EXPECT_EQ(domain_stack[domain_depth - 1].type, DomainType::ELSE);
    }
    EXPECT_EQ(domain_depth, depth_before + change);

    // A line opens or closes at most one domain (an ELSE replaces its IF), leaves the
    // domains below alone, and a domain it opens starts on it.
    ASSERT_LE(domain_depth, kDomainCapacity);
    ASSERT_LE(domain_depth, depth_before + 1);
    ASSERT_GE(domain_depth + 1, depth_before);
    const uint16_t kept = domain_depth > depth_before   ? depth_before
                          : domain_depth < depth_before ? domain_depth
                          : depth_before > 0            ? static_cast<uint16_t>(depth_before - 1)
                                                        : 0;
    for (uint16_t i = 0; i < kept; ++i) {
      EXPECT_EQ(domain_stack[i].type, stack_before[i].type);
      EXPECT_EQ(domain_stack[i].start_line, stack_before[i].start_line);
    }
    const bool replaced = domain_depth == depth_before && domain_depth > 0 &&
                          domain_stack[domain_depth - 1].type != stack_before.back().type;
    if (domain_depth > depth_before || replaced) {
      EXPECT_EQ(domain_stack[domain_depth - 1].start_line, line);
    }
    for (uint16_t i = 0; i < domain_depth; ++i) {
      EXPECT_LE(static_cast<int>(domain_stack[i].type), static_cast<int>(DomainType::CASE));
    }
  }
  check_listings();
  const uint8_t* tables[] = {numeric_used.data(), string_used.data(), dynamic_used.data()};
  for (int bank = 0; bank < 3; ++bank) {
    EXPECT_TRUE(std::all_of(tables[bank], tables[bank] + kBankSizes[bank],
                            [](uint8_t b) { return b == 0 || b == 0xFF; }));
  }
}

}  // namespace
