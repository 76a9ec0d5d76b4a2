// The source reader (line ends, tabs, Ctrl-Z, the 256-character cut, pieces of
// 2048 bytes and read errors, read from files in a scratch folder) and the
// dispatch of parsed lines by their statement code.
#include "compiler/statement_loop.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "checks/checks.h"
#include "compiler/messages.h"
#include "compiler/state.h"
#include "compiler/taviq.h"
#include "library/disc.h"
#include "library/host_fake.h"

namespace {

class ReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tvqXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/SRC.CMD";
    reset_program_state();
  }
  void TearDown() override {
    if (input_file.handle >= 0) (void)CLOSE(input_file.handle);
    std::remove(path_.c_str());
    rmdir(dir_.c_str());
  }

  // Every line READ_LINE gives for the bytes, until it reports the end.
  std::vector<std::string> read_all(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
    std::snprintf(input_file.expanded_name.data(), kExpandedNameSize, "%s", path_.c_str());
    EXPECT_EQ(OPEN_RW(path_.c_str(), &input_file.handle), 0);
    input_file.open = 0xFF;
    std::vector<std::string> lines;
    while (READ_LINE()) {
      lines.emplace_back(reinterpret_cast<const char*>(line_buffer.data()));
      if (lines.size() > 10000) break;  // a reader that never ends
    }
    EXPECT_FALSE(READ_LINE());  // the end stays the end
    return lines;
  }

  FakeHost fake_;
  ScopedHost use_{fake_};
  std::string dir_;
  std::string path_;
};

TEST_F(ReaderTest, SplitsAndRewritesLines) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string bytes;
    Lines want;
  };
  const std::string a300 = std::string(300, 'a');
  const std::string lf_text = "one\ntwo\n" + std::string(300, 'x') + "\n";
  const std::string lf_joined = "onetwo" + std::string(300, 'x');
  const Case cases[] = {
      {"empty file", "", {}},
      {"CR LF lines", "A\r\nB\r\n", {"A", "B"}},
      {"lone CR and LF CR", "A\rB\n\rC", {"A", "B", "C"}},
      {"last line without CR", "A\r\nB", {"A", "B"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"tab alone", "\t\r\n", {"        "}},
      {"a, b, tab, c", "ab\tc\r\n", {"ab      c"}},
      {"tab at a stop", "12345678\tX", {"12345678        X"}},
      {"Ctrl-Z ends the text",
       "A\r\n\x1a"
       "B\r\n",
       {"A"}},
      {"Ctrl-Z after characters",
       "A\x1a"
       "B",
       {"A"}},
      {"300 characters are two lines", a300 + "\r\n", {a300.substr(0, 256), a300.substr(256)}},
      {"256 characters then CR", std::string(256, 'b') + "\r", {std::string(256, 'b'), ""}},
      {"tab blanks cut at 256",
       std::string(252, 'c') + "\tX",
       {std::string(252, 'c') + "    ", "X"}},
      {"LF-only ends", lf_text, {lf_joined.substr(0, 256), lf_joined.substr(256)}},
      {"tab in the last place", std::string(255, 'd') + "\tE", {std::string(255, 'd') + " ", "E"}},
      {"tab fills the line to 256",
       std::string(248, 'e') + "\t\r\n",
       {std::string(248, 'e') + std::string(8, ' '), ""}},
      {"LF after the cut is passed over",
       std::string(256, 'f') + "\n\rG",
       {std::string(256, 'f'), "", "G"}},
      {"Ctrl-Z right after the cut", std::string(256, 'g') + "\x1aH", {std::string(256, 'g')}},
      {"LF CR LF", "A\n\r\nB", {"A", "B"}},
      {"bytes around 26 and above 127",
       std::string("\x1b\x19\x80\x9a\xff\x1f !~", 9),
       {std::string("\x1b\x19\x80\x9a\xff\x1f !~", 9)}},
      {"control bytes stored",
       std::string("\x01\xff$\x00z\r", 6),
       {std::string("\x01\xff$", 3)}},  // a NUL byte ends the text for its readers
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    EXPECT_EQ(read_all(c.bytes), c.want);
  }
}

TEST_F(ReaderTest, LinesCrossThePieces) {
  // 5000 bytes: lines of 9 characters and CR LF cross both piece boundaries.
  std::string bytes;
  std::vector<std::string> want;
  for (int i = 0; bytes.size() < 5000; ++i) {
    std::string line = "LINE" + std::to_string(10000 + i);
    bytes += line + "\r\n";
    want.push_back(line);
  }
  EXPECT_EQ(read_all(bytes), want);
}

// The reader's rules byte by byte, as the lines read_all() shows them (up to a NUL).
std::vector<std::string> lines_by_rule(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  auto give = [&] {
    lines.push_back(line.substr(0, line.find('\0')));
    line.clear();
  };
  for (const char ch : bytes) {
    if (ch == '\r') {
      give();
    } else if (ch == '\x1a') {
      break;
    } else if (ch == '\t') {
      do line += ' ';
      while (line.size() % 8 != 0 && line.size() < 256);
    } else if (ch != '\n') {
      line += ch;
    }
    if (line.size() == 256) give();
  }
  if (!line.empty()) give();
  return lines;
}

TEST_F(ReaderTest, RandomTextFollowsTheRules) {
  // Mostly letters, with every byte the reader acts on, the bytes beside 26 and
  // high bytes; runs long enough for the 256-character cut and both piece ends.
  const std::string alphabet = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefgh", 35) +
                               std::string("\r\r\n\t\x1a\x00\x01\x19\x1b\x80\x9a\xff", 12);
  std::mt19937 random(21);
  for (int round = 0; round < 150; ++round) {
    const size_t size = random() % 6000;
    const size_t rarity = 1 + random() % 200;  // one in about this many is not a letter
    std::string bytes;
    for (size_t i = 0; i < size; ++i) {
      const bool rare = random() % rarity == 0;
      const size_t pick = rare ? 35 + random() % 12 : random() % 35;
      if (alphabet[pick] == '\x1a' && random() % 4 != 0) continue;  // not always the end
      bytes += alphabet[pick];
    }
    SCOPED_TRACE("round " + std::to_string(round));
    TearDown();
    SetUp();
    ASSERT_EQ(read_all(bytes), lines_by_rule(bytes));
  }
}

// The reader takes ordinary bytes eight at a time: each byte it stops at, and the
// bytes beside the stop value, at every place of the first words and of the last ones
// before the 256-character cut, with bytes below and above 128 around them.
TEST_F(ReaderTest, StopBytesAtEveryPlaceOfAWord) {
  struct Stop {
    const char* name;
    char byte;
  };
  const Stop stops[] = {{"NUL", '\0'},       {"tab", '\t'},        {"LF", '\n'},
                        {"CR", '\r'},        {"byte 25", '\x19'},  {"Ctrl-Z", '\x1a'},
                        {"byte 27", '\x1b'}, {"byte 155", '\x9b'}, {"byte 154", '\x9a'}};
  const std::string filler = "AB\x80\xff+ z~\x1bQ\x9aRSTUVWXYZabcdefghijklmnopqr";
  for (const Stop& stop : stops) {
    for (const size_t at : std::initializer_list<size_t>{
             0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 240, 247, 248, 249, 254, 255, 256, 257}) {
      std::string line;
      for (size_t i = 0; i < at; ++i) line += filler[i % filler.size()];
      const std::string bytes = line + stop.byte + "tail" + "\r\n" + line + "\r\n";
      SCOPED_TRACE(std::string(stop.name) + " at " + std::to_string(at));
      TearDown();
      SetUp();
      ASSERT_EQ(read_all(bytes), lines_by_rule(bytes));
    }
  }
}

TEST_F(ReaderTest, GetCharGoesOnWhereTheLineEnded) {
  // A Ctrl-Z ends the line without being taken: it is the next byte.
  EXPECT_EQ(read_all("AB\x1a"
                     "C"),
            std::vector<std::string>{"AB"});
  uint8_t ch = 0;
  ASSERT_EQ(GET_CHAR(&ch), SourceResult::kData);
  EXPECT_EQ(ch, 26);
  ASSERT_EQ(GET_CHAR(&ch), SourceResult::kData);
  EXPECT_EQ(ch, 'C');
  EXPECT_EQ(GET_CHAR(&ch), SourceResult::kEnd);
}

TEST_F(ReaderTest, ReadErrorEndsTheInputAndDropsThePartLine) {
  int reads = 0;
  fake_.read_fault = [&reads](int16_t, uint16_t, uint16_t*) -> std::optional<DosError> {
    return ++reads == 2 ? std::optional<DosError>(5) : std::nullopt;
  };
  // The first piece ends inside a line; the second read fails.
  const std::string bytes = std::string(2046, 'x') + "\r\nABC";
  std::string first(2046, 'x');
  const std::vector<std::string> want = {first.substr(0, 256),    first.substr(256, 256),
                                         first.substr(512, 256),  first.substr(768, 256),
                                         first.substr(1024, 256), first.substr(1280, 256),
                                         first.substr(1536, 256), first.substr(1792, 254)};
  // 2046 characters and CR LF fill the first piece exactly, so the line ends
  // before the failed read; the part line "ABC" is never seen.
  EXPECT_EQ(read_all(bytes), want);
  EXPECT_EQ(fake_.out, "Error reading file: " + path_ + "\r\n");
  EXPECT_EQ(reads, 2);
}

TEST_F(ReaderTest, ReadErrorDropsStoredCharacters) {
  int reads = 0;
  fake_.read_fault = [&reads](int16_t, uint16_t, uint16_t*) -> std::optional<DosError> {
    return ++reads == 2 ? std::optional<DosError>(5) : std::nullopt;
  };
  const std::string bytes = "A\r\n" + std::string(2045, 'y') + "TAIL\r\n";
  // The first piece ends with 2045 y's stored in 256-character lines; the last
  // 253 of them wait for more when the read fails, and are dropped.
  std::vector<std::string> want = {"A"};
  for (int i = 0; i < 7; ++i) want.push_back(std::string(256, 'y'));
  EXPECT_EQ(read_all(bytes), want);
  EXPECT_EQ(fake_.out, "Error reading file: " + path_ + "\r\n");
}

}  // namespace

namespace {

// DISPATCH_STATEMENT on hand-made vectors: what each kind of line counts and says.
class DispatchTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    line_prefix_state = LinePrefix::kInLoop;
    run_counters.lines = 4;
    std::memcpy(line_buffer.data(), "LINE", 5);
  }
  void set_tvect(std::initializer_list<uint8_t> bytes) {
    tvect.length = static_cast<uint16_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), tvect.bytes.begin());
  }

  FakeHost fake_;
  ScopedHost use_{fake_};
};

TEST_F(DispatchTest, RoutesByStatementCode) {
  struct Case {
    const char* name;
    std::initializer_list<uint8_t> bytes;
    uint8_t unreachable_before;
    RunCounters want;  // lines, statements, comments, labels, errors, warnings
    uint8_t unreachable_after;
    std::string out;
  };
  const std::string unrecognized = "Line     4: Unrecognized TVECT returned\r\nLINE\r\n^\r\n";
  const std::string unreachable =
      "Line     4: WARNING: Cannot reach this statement without a label\r\nLINE\r\n^\r\n";
  const Case cases[] = {
      {"comment", {0x05, 0x01, 0xFF, 0xFF}, 0, {4, 0, 1, 0, 0, 0}, 0, ""},
      {"comment after a jump", {0x05, 0x01, 0xFF, 0xFF}, 0xFF, {4, 0, 1, 0, 0, 0}, 0xFF, ""},
      {"label", {0x05, 0x01, 0x00, 0x00, 0x05, 0x01, 'A', 0x00}, 0xFF, {4, 0, 0, 1, 0, 0}, 0, ""},
      {"statement", {0x05, 0x01, 0x2F, 0x00}, 0, {4, 1, 0, 0, 0, 0}, 0, ""},
      {"statement after a jump",
       {0x05, 0x01, 0x2F, 0x00},
       0xFF,
       {4, 1, 0, 0, 0, 1},
       0,
       unreachable},
      {"too short", {0x05}, 0, {4, 0, 0, 0, 0, 1}, 0, unrecognized},
      {"wrong head", {0x05, 0x02, 0x2F, 0x00}, 0xFF, {4, 0, 0, 0, 0, 1}, 0xFF, unrecognized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    fake_.out.clear();
    set_tvect(c.bytes);
    unreachable_flag = c.unreachable_before;
    DISPATCH_STATEMENT();
    EXPECT_EQ(std::memcmp(&run_counters, &c.want, sizeof(RunCounters)), 0);
    EXPECT_EQ(unreachable_flag, c.unreachable_after);
    EXPECT_EQ(fake_.out, c.out);
  }
}

// A front end's sink gets every finding of the run, the syntax error with its column
// and reason, instead of the console and the counters.
TEST_F(DispatchTest, AFrontEndsSinkGetsTheFindingsInstead) {
  struct Recorder : FindingSink {
    void found(const Finding& finding) override { got.push_back(finding); }
    std::vector<Finding> got;
  } recorder;
  ScopedFindings use(recorder);
  const char* const lines[] = {"QQQ", "GOTO NOWHERE", "DO"};
  for (uint16_t i = 0; i < 3; ++i) {
    run_counters.lines = static_cast<uint16_t>(i + 1);
    line_buffer.fill(0);
    std::memcpy(line_buffer.data(), lines[i], std::strlen(lines[i]));
    PROCESS_LINE();
  }
  END_OF_RUN_CHECKS();
  const FindingKind want[] = {FindingKind::kSyntaxError,     FindingKind::kLabelReferenced,
                              FindingKind::kFlowEnded,       FindingKind::kUnreachableStatement,
                              FindingKind::kDomainOpened,    FindingKind::kUndefinedLabel,
                              FindingKind::kIncompleteDomain};
  ASSERT_EQ(recorder.got.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(recorder.got[i].kind, want[i]);
  EXPECT_EQ(recorder.got[0].line, 1);
  EXPECT_EQ(recorder.got[0].reason, 0);
  EXPECT_EQ(recorder.got[1].line, 2);
  EXPECT_EQ(recorder.got[2].line, 2);
  EXPECT_EQ(recorder.got[3].line, 3);
  EXPECT_EQ(recorder.got[4].line, 3);
  EXPECT_EQ(recorder.got[4].domain.start_line, 3);
  EXPECT_EQ(recorder.got[6].domain.start_line, 3);
  EXPECT_EQ(fake_.out, "\r\n");  // only the blank line before the listings
  EXPECT_EQ(run_counters.syntax_errors + run_counters.warnings, 0);
}

}  // namespace
