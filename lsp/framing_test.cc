/*
 * Runs FrameReader over whole streams fed one byte at a time and over endless input with no header
 * end. read_all() turns each stream into the list of bodies and refusals that the table of cases
 * compares, so a frame split at any byte must read the same as a whole one. The second test calls
 * take() directly, since there the number of refusals is not fixed.
 */
#include "lsp/framing.h"

#include <gtest/gtest.h>

namespace lsp {
namespace {

// Feeds the stream a byte at a time and lists what came out: bodies, or "!" for a
// skipped frame.
std::vector<std::string> read_all(const std::string& stream) {
  FrameReader reader;
  std::vector<std::string> out;
  for (const char c : stream) {
    // take() runs after every byte until it answers None, because one byte can complete a refusal
    // and leave a further result ready.
    reader.add(std::string_view(&c, 1));
    std::string body;
    for (FrameReader::Result r; (r = reader.take(&body)) != FrameReader::Result::None;) {
      out.push_back(r == FrameReader::Result::Frame ? body : "!");
    }
  }
  return out;
}

TEST(FrameReader, FramesAndMalformedHeaders) {
  struct Case {
    const char* name;
    std::string stream;
    std::vector<std::string> want;
  };
  // In "a length too short" the leftover "}" stands before the next Content-Length and spoils that
  // header, yet "1" is still read: the reader resumes at the header inside the refused block.
  const std::vector<Case> cases = {
      {"two frames", frame("{}") + frame("[1]"), {"{}", "[1]"}},
      {"other header fields and any case",
       "content-type: x\r\nCONTENT-LENGTH:  2 \r\n\r\n{}",
       {"{}"}},
      {"no length", "Content-Type: x\r\n\r\n" + frame("{}"), {"!", "{}"}},
      {"bad length", "Content-Length: 2x\r\n\r\n" + frame("{}"), {"!", "{}"}},
      // The body of a refused block is unknown: the reader starts again at the next header.
      {"two lengths",
       "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}" + frame("1") + frame("2"),
       {"!", "{}", "1", "2"}},
      {"a length too short", "Content-Length: 1\r\n\r\n{}" + frame("1"), {"{", "!", "1"}},
      {"a line without a colon", "junk\r\n\r\n" + frame("1"), {"!", "1"}},
      {"a huge body is skipped as far as it came", "Content-Length: 99999999999\r\n\r\nxyz", {"!"}},
      {"a body cut short waits", "Content-Length: 5\r\n\r\n{}", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_all(c.stream), c.want);
  }
}

TEST(FrameReader, EndlessGarbageIsDroppedWithBoundedMemory) {
  FrameReader reader;
  const std::string garbage(4096, 'x');
  int malformed = 0;
  for (int i = 0; i < 100; ++i) {
    reader.add(garbage);
    std::string body;
    while (reader.take(&body) == FrameReader::Result::Malformed) ++malformed;
  }
  EXPECT_GT(malformed, 0);
  // The empty line closes whatever garbage is still buffered, so the good frame begins on a header
  // of its own.
  reader.add("\r\n\r\n" + frame("ok"));
  std::string body;
  FrameReader::Result r;
  while ((r = reader.take(&body)) == FrameReader::Result::Malformed) {
  }
  EXPECT_EQ(r, FrameReader::Result::Frame);
  EXPECT_EQ(body, "ok");
}

}  // namespace
}  // namespace lsp
