// The POSIX host's console: standard output and the screen as streams, keys from a
// pipe, and escape sequences as keys. terminal_test.cc drives a real terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>

#include "library/crtkbd.h"
#include "library/dos.h"
#include "library/host_posix.h"
#include "library/test_scratch.h"

namespace {

TEST(PosixHost, VideoMode) {
  PosixHost host;
  EXPECT_EQ(host.video_mode(), 3);
}

// Points a standard descriptor elsewhere for the life of the object.
class Redirect {
 public:
  // The old descriptor is duplicated before dup2 replaces it, which relies on saved_ being
  // initialised ahead of the body. The caller still owns replacement and closes it itself.
  Redirect(int fd, int replacement) : fd_(fd), saved_(::dup(fd)) { ::dup2(replacement, fd); }
  ~Redirect() {
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
  // A copy would restore the descriptor twice and close saved_ twice.
  Redirect(const Redirect&) = delete;
  Redirect& operator=(const Redirect&) = delete;

 private:
  int fd_;
  int saved_;
};

TEST(PosixHost, ConsoleStreams) {
  ScratchDir scratch;
  const int out = ::open("out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = ::open("err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  {
    // The inner block puts both descriptors back before the checks below, so a failure message
    // reaches the real output and not the files.
    Redirect to_out(1, out);
    Redirect to_err(2, err);
    PosixHost host;
    ScopedHost use(host);
    DOS_STRING_OUT("A\0B\r\n$");
    const uint8_t raw[] = {0x00, 0xFE, 0xFF, 0x80};
    host.write_stdout(raw, 4);
    STRDISP("ab$");
    uint8_t row = 0;
    uint8_t column = 0;
    GET_CURSOR_POS(&row, &column);
    // One column to the left on the same row goes out as a single backspace, and the space then
    // follows it: "ab", 8, ' '.
    SET_CURSOR_POS(row, static_cast<uint8_t>(column - 1));
    CHDISP(' ');
  }
  ::close(out);
  ::close(err);
  // The length is given because the text holds zero bytes: five from the string up to '$', then
  // the four raw ones.
  EXPECT_EQ(ScratchDir::read("out"), std::string("A\0B\r\n\x00\xFE\xFF\x80", 9));
  EXPECT_EQ(ScratchDir::read("err"), "ab\b ");
}

class PipedKeys : public ::testing::Test {
 protected:
  PipedKeys() {
    EXPECT_EQ(::pipe(fds_), 0);
    // Descriptor 0 now holds the read end, so the first copy can go. The write end stays open
    // until end_input or the destructor; while it is open, an empty pipe means no key yet, not the
    // end.
    redirect_ = std::make_unique<Redirect>(0, fds_[0]);
    ::close(fds_[0]);
  }
  ~PipedKeys() override {
    if (fds_[1] >= 0) {
      ::close(fds_[1]);
    }
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void end_input() {
    ::close(fds_[1]);
    fds_[1] = -1;
  }
  // Asking for more keys than were typed blocks for ever unless the input has ended.
  std::string keys(int count) {
    std::string got;
    for (int i = 0; i < count; ++i) {
      const Key key = host_.read_key();
      got +=
          key.ascii == 13 ? std::string("<Enter>") : std::string(1, static_cast<char>(key.ascii));
    }
    return got;
  }

  int fds_[2] = {-1, -1};
  std::unique_ptr<Redirect> redirect_;
  PosixHost host_;
};

TEST_F(PipedKeys, EachByteIsAKey) {
  type("ab\r\ncd\n\r\rx\x7f\x1b[D\n");
  EXPECT_TRUE(host_.key_waiting());
  // Fifteen bytes give fourteen keys, as the LF after the first CR is dropped. The 'a' that
  // key_waiting took is held and comes first.
  EXPECT_EQ(keys(14), "ab<Enter>cd<Enter><Enter><Enter>x\x7f\x1b[D<Enter>");
  EXPECT_FALSE(host_.key_waiting()) << "no byte yet: the test never waits";
  type("\r");
  EXPECT_EQ(keys(1), "<Enter>");
  type("\nz");
  EXPECT_EQ(keys(1), "z") << "an LF right after a CR is dropped, across reads";
  end_input();
  EXPECT_TRUE(host_.key_waiting());
  EXPECT_EQ(keys(3), "<Enter><Enter><Enter>") << "the end of input is Enter";
}

TEST_F(PipedKeys, LineFromAPipe) {
  type("NAME.CMD\r\n");
  end_input();
  ScopedHost use(host_);
  std::array<uint8_t, 81> line{};
  ASSERT_EQ(KB_READ(line.data(), 81), 10);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(line.data()), 10), "NAME.CMD\r\n");
  // The LF left over from the first line is dropped, then the end of input gives Enter: just CR
  // and LF.
  ASSERT_EQ(KB_READ(line.data(), 81), 2) << "a prompt after the end of input never waits";
}

TEST(PosixHost, EscapeSequencesToKeys) {
  struct Case {
    const char* sequence;
    uint8_t scan;
  };
  // Scan 0 marks a sequence that gives no key.
  const Case cases[] = {
      {"\x1b[D", 0x4B},  {"\x1bOD", 0x4B},  {"\x1b[C", 0x4D}, {"\x1bOC", 0x4D},  {"\x1b[A", 0x48},
      {"\x1b[B", 0x50},  {"\x1b[H", 0x47},  {"\x1b[F", 0x4F}, {"\x1b[3~", 0x53}, {"\x1b[2~", 0x52},
      {"\x1b[5~", 0x49}, {"\x1b[6~", 0x51}, {"\x1b[1;5D", 0}, {"\x1b[15~", 0},   {"\x1b[Z", 0},
      {"\x1b", 0},       {"x[D", 0},
  };
  for (const Case& c : cases) {
    // Skips the ESC so that the trace stays printable.
    SCOPED_TRACE(c.sequence + 1);
    const Key key =
        key_of_escape(reinterpret_cast<const uint8_t*>(c.sequence),
                      static_cast<uint16_t>(std::char_traits<char>::length(c.sequence)));
    EXPECT_EQ(key.ascii, 0);
    EXPECT_EQ(key.scan, c.scan);
  }
}

}  // namespace
