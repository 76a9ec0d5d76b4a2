// taviq-check finds exactly what taviq finds: both run in process on the same file,
// taviq's console is read back into (line, message) pairs, and the findings that
// carry taviq's text must give the same pairs. Over the input files of every golden
// case and over generated scripts of 120,000 lines with errors of every kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "checker/classic_pairs.h"
#include "compiler/test_run.h"
#include "grammar/script_lines.h"

namespace fs = std::filesystem;

namespace {

using classic_pairs::Pair;

class Differential : public TaviqRun {
 protected:
  // Compares both on the bytes; gives taviq's pairs.
  std::vector<Pair> compare(const std::string& bytes) {
    write_file("IN.CMD", bytes);
    fake_.out.clear();
    (void)run({"IN.CMD"});
    const std::vector<Pair> want = classic_pairs::console_pairs(fake_.out);
    checker::CheckOptions unsuppressed;
    unsuppressed.suppress = false;  // taviq knows no disable comments
    const checker::CheckResult result = checker::check_script(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
        unsuppressed);
    const std::vector<Pair> got = classic_pairs::checker_pairs(result);
    EXPECT_EQ(got.size(), want.size());
    const auto [mismatch_want, mismatch_got] =
        std::mismatch(want.begin(), want.end(), got.begin(), got.end());
    if (mismatch_want != want.end() || mismatch_got != got.end()) {
      ADD_FAILURE() << "first difference: taviq "
                    << (mismatch_want == want.end()
                            ? std::string("<none>")
                            : std::to_string(mismatch_want->first) + " " + mismatch_want->second)
                    << ", taviq-check "
                    << (mismatch_got == got.end()
                            ? std::string("<none>")
                            : std::to_string(mismatch_got->first) + " " + mismatch_got->second);
    }
    return want;
  }
};

bool is_case_control(const std::string& name) {
  return name == "args" || name == "keys" || name == "version" ||
         name.find(".expected") != std::string::npos || name.find(".absent") != std::string::npos;
}

TEST_F(Differential, EveryGoldenInputFile) {
  const fs::path golden = fs::path(TAVIQ_SOURCE_DIR) / "tests" / "golden";
  int compared = 0;
  for (const auto& folder : fs::directory_iterator(golden)) {
    if (!folder.is_directory()) continue;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file() || is_case_control(name)) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << file.rdbuf();
      const std::string text = bytes.str();
      if (classic_pairs::has_lone_lf(reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
        continue;
      }
      SCOPED_TRACE(entry.path().string());
      (void)compare(text);
      ++compared;
    }
  }
  EXPECT_GE(compared, 50);
}

// A generated script: ordinary statements of every kind and SET option, labels from
// a small pool (so that some are defined twice and some never), jumps to them, block
// statements mostly closed in order but also left open, closed wrongly or closed
// twice (so that they overlap, underflow, nest past 20 and stay open), and faulty
// lines of every kind. Every 60 lines the blocks still open are mostly closed, so
// the outermost level, where transfers make statements unreachable, comes back.
std::string generated_script(uint32_t seed, int lines) {
  std::mt19937 random(seed);
  auto pick = [&random](size_t count) {
    return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, count - 1)(random));
  };
  struct Block {
    const char* opener;
    const char* closer;
  };
  static constexpr Block kBlocks[] = {{"DO", "UNTIL N1 GT 3"},       {"IF N1 EQ 2", "ENDIF"},
                                      {"WHILE N2 LT 5", "ENDWHILE"}, {"FOR N3 = 1, 9", "ENDFOR"},
                                      {"SWITCH N4", "ENDSWITCH"},    {"CASE 1", "ENDCASE"},
                                      {"DEFAULT", "ENDCASE"},        {"ELSE", "ENDIF"}};
  static const char* const kFaulty[] = {
      "!!!",
      "SET HOST",
      "SET CR_OUT",
      "FOO BAR",
      "MESSAGE \"x\" extra",
      "N100 = 1",
      "S30 = \"x\"",
      "V1 = V100",
      "N1 = N-1",
      "GOTO V2LOOP",
      "DO X",
      "\tN1 =\t\t+",
      "ELSE BEEP",
      "ENDIF",
      "ENDCASE",
      "N1 = ((((((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))))))))",
      ("IF N1 EQ 1 AND N2 EQ 2 AND N3 EQ 3 AND N4 EQ 4 AND N5 EQ 5 AND N6 EQ 6 AND N7 EQ 7 AND "
       "N8 EQ 8 AND ZERO 1 AND ZERO 1 AND ZERO 1 GOTO ABCDEFGH"),
  };
  static const char* const kJumps[] = {"GOTO ", "GOSUB ", "ON ESCAPE GOSUB ", "IF N1 EQ 1 GOTO "};
  static const char* const kTransfers[] = {"RETURN", "EXIT", "BYE", "QUIT", "TERMINAL", "FRETURN"};
  std::vector<const char*> open;  // the closers of the blocks the generator opened
  std::string script;
  for (int i = 0; i < lines; ++i) {
    const std::string label = "L" + std::to_string(pick(400));
    std::string line;
    if (i % 60 == 59 && !open.empty() && pick(10) != 0) {
      line = open.back();
      open.pop_back();
      if (!open.empty()) --i;  // one more closing line before the count goes on
    } else {
      switch (pick(20)) {
        case 0:
        case 1: {
          const Block& block = kBlocks[pick(std::size(kBlocks))];
          line = block.opener;
          open.push_back(block.closer);
          break;
        }
        case 2:
        case 3:
          if (!open.empty()) {
            line = open.back();
            open.pop_back();
          } else {
            line = kBlocks[pick(std::size(kBlocks))].closer;
          }
          break;
        case 4:
          line = label + ":";
          break;
        case 5:
          line = kJumps[pick(std::size(kJumps))] + label;
          break;
        case 6:
          line = kFaulty[pick(std::size(kFaulty))];
          break;
        case 7:
          line = kTransfers[pick(std::size(kTransfers))];
          break;
        case 8:
          line = pick(2) == 0 ? "; a comment" : "";
          break;
        case 9:
          line = std::string(static_cast<size_t>(240 + pick(60)), 'x');  // cut at 256
          break;
        case 10:
        case 11:
          line = std::string("SET ") +
                 script_lines::kSetOptions[pick(std::size(script_lines::kSetOptions))].line;
          break;
        default:
          line = script_lines::kStatements[pick(std::size(script_lines::kStatements))].line;
          break;
      }
    }
    if (pick(10) == 0) line = "\t" + line;
    script += line;
    script += pick(8) == 0 ? "\r" : "\r\n";
  }
  return script;
}

// Four scripts of 30,000 lines, each its own test so that they run side by side.
class GeneratedCorpus : public Differential, public testing::WithParamInterface<uint32_t> {};

TEST_P(GeneratedCorpus, SameFindingsAsTaviq) {
  const std::vector<Pair> found = compare(generated_script(GetParam(), 30000));
  // Every kind of report taviq makes is in the script.
  std::set<std::string> kinds;
  for (const Pair& pair : found) kinds.insert(pair.second.substr(0, 20));
  for (const char* kind : {"Syntax error", "Invalid variable num", "WARNING: Cannot reac",
                           "WARNING: Duplicate l", "WARNING: Label in DO", "WARNING: Label in CA",
                           "WARNING: Overlapped ", "WARNING: DO/FOR/IF/S", "Unrecognized TVECT r",
                           "WARNING: Undefined l", "WARNING: Incomplete "}) {
    EXPECT_EQ(kinds.count(kind), 1u) << kind;
  }
  EXPECT_GT(found.size(), 1000u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedCorpus, testing::Values(1u, 2u, 3u, 4u));

}  // namespace
