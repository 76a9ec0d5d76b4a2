// COMPACT_LINE, whose text after the last keyword word has a loop of its own, against
// the single loop it replaced, kept here: on a table of lines that put quotes,
// backquotes, the comment, operators beside blanks and the line's end in every place,
// and on generated lines up to the full 256 characters, for each count of words to cut.
// The partial and full strips, which make the text in the output buffer while it has
// room, against the oracle at every fill around that room's end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "compiler/state.h"
#include "compiler/writer.h"
#include "grammar/statements.h"
#include "library/disc.h"
#include "library/host_fake.h"

namespace {

using Bytes = std::string;
using LineCopy = std::array<uint8_t, kLineChars + 1>;

// The pass as first written, one loop that counts the words at every character, on a
// copy of the line buffer as COMPACT_LINE finds it (the text ends at its first NUL, at
// 256 at the latest).
Bytes compact_in_one_loop(const LineCopy& from, unsigned words) {
  LineCopy buffer = from;
  constexpr std::string_view kOperators = "=+-/*\\^&|~, ";
  const auto is_operator = [&](uint8_t ch) {
    return ch != 0 && kOperators.find(static_cast<char>(ch)) != kOperators.npos;
  };
  const auto is_word_char = [](uint8_t ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
           ch == '_' || ch == '`' || ch == 0x7F;
  };
  const auto ordinary = [](uint8_t ch) { return ch != 0 && ch != ' ' && ch != '"' && ch != ';'; };
  buffer[kLineChars] = 0;
  uint8_t* const line = buffer.data();
  const uint8_t* in = line;
  uint8_t* out = line;
  unsigned run = 0;
  const auto passed_over = [&] {
    if (words > 0) {
      --words;
      run = 0;
    }
  };
  for (;;) {
    const uint8_t ch = *in;
    if (ordinary(ch)) {
      if (words == 0) {
        do *out++ = *in++;
        while (ordinary(*in));
        continue;
      }
      ++in;
      if (is_word_char(ch)) {
        if (run < 4) *out++ = ch;
        ++run;
      } else {
        *out++ = ch;
        passed_over();
      }
    } else if (ch == ' ') {
      do ++in;
      while (*in == ' ');
      const uint8_t after = *in;
      if (out > line && after != 0 && after != ';' && !is_operator(after) &&
          !is_operator(out[-1])) {
        *out++ = ' ';
        passed_over();
      }
    } else if (ch == '"') {
      *out++ = *in++;
      while (*in != 0) {
        const uint8_t quoted = *in++;
        *out++ = quoted;
        if (quoted == '"') break;
        if (quoted == '`' && *in != 0) *out++ = *in++;
      }
      passed_over();
    } else {
      break;
    }
  }
  return Bytes(reinterpret_cast<const char*>(line), static_cast<size_t>(out - line));
}

// The line (cut to 256 characters) in the line buffer, a NUL after it and stale
// ordinary bytes beyond, through COMPACT_LINE and the oracle.
void expect_as_before(const Bytes& line, unsigned words) {
  line_buffer.fill('Q');
  const size_t size = std::min<size_t>(line.size(), kLineChars);
  std::memcpy(line_buffer.data(), line.data(), size);
  line_buffer[size] = 0;
  const Bytes want = compact_in_one_loop(line_buffer, words);
  const uint16_t length = COMPACT_LINE(words);
  ASSERT_EQ(line_buffer[length], 0);
  ASSERT_EQ(Bytes(reinterpret_cast<const char*>(line_buffer.data()), length), want)
      << "words " << words << ", line \"" << line << "\"";
}

TEST(CompactLine, TrickyLinesAsBefore) {
  struct Case {
    const char* name;
    Bytes line;
  };
  const Case cases[] = {
      {"long expression", "N7 = N1 + N2 * 3 - N4 / 2 + N5 * (N6 - 1) + 100 - N8 * N9"},
      {"string expression", "S3 = \"ATDT\" & S2 & \"W\" & S4(1:4) & \"x\" & S5 & \"end\""},
      {"one-line IF", "IF CONNECTED AND N3 NE 0 MESSAGE \"on\"   ; said"},
      {"keyword words and strings", "TRANSMIT \"AT&F\" & S1 & \"^M\""},
      {"keyword words cut to four", "ABCDEFGHIJ KLMNOPQRST UVWXYZ0123 456789"},
      {"keyword word then operator", "WAITFOR=\"OK\" 30"},
      {"keyword word then string", "WAITFOR\"OK\"\"NO\" 30"},
      {"keyword word then comment", "HANGUP;X Y"},
      {"operators beside blanks", "  = A  ,  B=  C  =D  \\  ^  &  |  ~  -  +  /  *  E"},
      {"operator first and last", "= A =  "},
      {"operator then blanks then string", "A =  \"B\" ,\"C\""},
      {"blanks before a quote", "A   \"  B  \"   C   \"D\""},
      {"blanks after a string", "\"A\"   B \"C\"  =  D"},
      {"open string keeps its blanks", "A \"open string   "},
      {"backquoted quote", "\"a`\"b\" c `\" d"},
      {"backquote last", "X \"AB`"},
      {"comment at once", ";  A B"},
      {"comment after blanks", "A   ;  B"},
      {"comment inside a string", "A \";\" ; B"},
      {"blanks only", "        "},
      {"empty", ""},
      {"other bytes", "AB!CD EF\x01GH \x1f X!\"!\" ! \x7F\x80 \xFF"},
      {"256 letters", Bytes(256, 'W')},
      {"255 letters and a blank", Bytes(255, 'W') + " "},
      {"254 letters, blank, comment", Bytes(254, 'W') + " ;"},
      {"254 letters, blank, letter", Bytes(254, 'W') + " V"},
      {"255 letters and a quote", Bytes(255, 'W') + "\""},
      {"253 letters and a string", Bytes(253, 'W') + "\"x\""},
      {"string over the line's end", "A \"" + Bytes(260, 'S')},
      {"blanks and operators to 256", Bytes(120, 'W') + " = " + Bytes(133, 'V') + " + X"},
      {"a NUL ends the text", Bytes("AB  \0  CD", 9)},
  };
  for (const Case& c : cases) {
    for (unsigned blanks : {0u, 1u, 3u}) {
      for (unsigned words = 0; words <= 3; ++words) {
        SCOPED_TRACE(Bytes(c.name) + ", " + std::to_string(blanks) + " leading blanks");
        expect_as_before(Bytes(blanks, ' ') + c.line, words);
      }
    }
  }
}

TEST(CompactLine, GeneratedLinesAsBefore) {
  // Letters most often, and each character the pass treats apart; lengths up to 256
  // and a few past it.
  const Bytes letters = "ABCDEFGHNXYZabnz0159_`\x7F";
  const Bytes others = "  \"\"`;=+-/*\\^&|~,()<>:.!#\x01\x1f\x80\xFF\t";
  std::mt19937 random(29);
  for (int i = 0; i < 30000; ++i) {
    const size_t length = i % 5 == 0 ? 240 + random() % 20 : random() % 64;
    const size_t others_in = 2 + random() % 8;  // about one character in this many
    Bytes line;
    for (size_t k = 0; k < length; ++k) {
      line += random() % others_in == 0 ? others[random() % others.size()]
                                        : letters[random() % letters.size()];
    }
    expect_as_before(line, static_cast<unsigned>(random() % 4));
    if (HasFatalFailure()) return;
  }
}

// Filler bytes put the buffer's fill at each count around kOutputBufferSize - 256, then
// one statement line of 255 or 256 characters under /1 or /S (the last one's text is
// 256 characters under both), and a shorter one after it; the file holds the filler
// and each line as the oracle compacts it, with its CR.
TEST(CompactLine, StripsAtEveryFillAroundTheBuffersEnd) {
  FakeHost fake;
  ScopedHost use(fake);
  std::string dir = (std::filesystem::temp_directory_path() / "compact.XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string path = dir + "/OUT.SCR";
  uint16_t code = 1;  // a statement with one keyword word
  while (code < kStatementTableSize && kStatementCatalogue[code].words != 1) ++code;
  ASSERT_LT(code, kStatementTableSize);
  const Bytes lines[] = {"TRANSMIT " + Bytes(235, 'W') + " , \"A  B\"  ;",
                         "  TRANSMIT  " + Bytes(243, 'V'), "AB " + Bytes(253, 'V')};
  for (uint8_t RunOptions::*form : {&RunOptions::partial_strip, &RunOptions::full_strip}) {
    for (uint16_t fill = kOutputBufferSize - kLineChars - 4; fill <= kOutputBufferSize - 250;
         ++fill) {
      for (const Bytes& long_line : lines) {
        SCOPED_TRACE("fill " + std::to_string(fill) + ", line of " +
                     std::to_string(long_line.size()));
        reset_compiler_state();
        reset_writer();
        run_options.*form = 0xFF;
        ASSERT_EQ(CREATE(path.c_str(), 0, &output_file.handle), 0);
        output_file.open = 0xFF;
        const Bytes filler(fill, 'F');
        ASSERT_TRUE(PUT_OUTPUT(reinterpret_cast<const uint8_t*>(filler.data()), fill));
        Bytes want = filler;
        const unsigned words = form == &RunOptions::full_strip ? 1 : 0;
        for (const Bytes& line : {long_line, Bytes("  A  =  B  ")}) {
          tvect.bytes[0] = 0x05;
          tvect.bytes[1] = 0x01;
          tvect.bytes[2] = static_cast<uint8_t>(code & 0xFF);
          tvect.bytes[3] = static_cast<uint8_t>(code >> 8);
          tvect.length = 4;
          ASSERT_LE(line.size(), kLineChars);
          LineCopy before{};
          std::memcpy(before.data(), line.data(), line.size());
          line_buffer = before;
          WRITE_STATEMENT();
          want += compact_in_one_loop(before, words) + "\r";
        }
        ASSERT_TRUE(FLUSH_OUTPUT());
        (void)CLOSE(output_file.handle);
        output_file.open = 0;
        std::ifstream in(path, std::ios::binary);
        ASSERT_EQ(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                  want);
      }
    }
  }
  reset_writer();
  std::filesystem::remove_all(dir);
}

}  // namespace
