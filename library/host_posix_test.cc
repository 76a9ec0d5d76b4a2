// The POSIX host: command tail, drive and directory, the name lookup, error codes,
// console streams, keys from a pipe, program execution and the voice driver socket.
#include "library/host_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "library/crtkbd.h"
#include "library/disc.h"
#include "library/dos.h"
#include "library/test_scratch.h"
#include "library/utility.h"

namespace {

std::string tail_of(PosixHost& host) {
  const uint8_t* tail = host.command_tail();
  EXPECT_EQ(tail[1 + tail[0]], '\r');
  return std::string(reinterpret_cast<const char*>(tail) + 1, tail[0]);
}

TEST(PosixHost, CommandTail) {
  PosixHost host;
  EXPECT_EQ(tail_of(host), "");
  const char* no_arguments[] = {"taviq"};
  host.set_arguments(1, no_arguments);
  EXPECT_EQ(tail_of(host), "");
  const char* some[] = {"taviq", "/S", "prog.cmd", "", "OUT"};
  host.set_arguments(5, some);
  EXPECT_EQ(tail_of(host), " /S prog.cmd  OUT");
  const std::string long_word(200, 'w');
  const char* long_line[] = {"taviq", "A", long_word.c_str()};
  host.set_arguments(3, long_line);
  EXPECT_EQ(tail_of(host), (" A " + long_word).substr(0, 126));
}

TEST(PosixHost, DosBasics) {
  PosixHost host;
  EXPECT_EQ(host.version(), 0x0005);
  EXPECT_EQ(host.video_mode(), 3);
  EXPECT_EQ(host.current_drive(), 2);
  ScopedHost use(host);
  EXPECT_EQ(DOS_VERSION(), 0x0005);
  EXPECT_EQ(DOS_GETDFTDR(), 2);
  EXPECT_EQ(DOS_EXEC(3, "x", nullptr), 1) << "no overlays on this host";
  DosTime time{99, 99, 99, 99};
  DOS_GETTIME(&time);
  EXPECT_LT(time.hour, 24);
  EXPECT_LT(time.minute, 60);
  EXPECT_LT(time.second, 60);
  EXPECT_LT(time.hundredths, 100);
  DosDate date{};
  DOS_GETDATE(&date);
  EXPECT_GE(date.year, 2024);
  EXPECT_GE(date.month, 1);
  EXPECT_LE(date.month, 12);
}

TEST(PosixHost, CurrentDirectory) {
  ScratchDir scratch;
  PosixHost host;
  std::array<char, 64> dir{};
  for (const int drive : {1, 2, 4, 26}) {
    SCOPED_TRACE(drive);
    EXPECT_EQ(host.current_directory(static_cast<uint8_t>(drive), dir.data()), 15);
  }
  std::string want = scratch.path().substr(1);
  for (char& ch : want) {
    ch = ch == '/' ? '\\' : ch;
  }
  for (const int drive : {0, 3}) {
    SCOPED_TRACE(drive);
    ASSERT_EQ(host.current_directory(static_cast<uint8_t>(drive), dir.data()), 0);
    EXPECT_EQ(std::string(dir.data()), want);
  }
  std::filesystem::create_directories("Deeper/" + std::string(80, 'd'));
  std::filesystem::current_path("Deeper/" + std::string(80, 'd'));
  ASSERT_EQ(host.current_directory(0, dir.data()), 0);
  EXPECT_EQ(std::string(dir.data()),
            (want + "\\Deeper\\" + std::string(80, 'd')).substr(0, 62) + '\x01');
  std::filesystem::current_path("/");
  ASSERT_EQ(host.current_directory(0, dir.data()), 0);
  EXPECT_EQ(std::string(dir.data()), "");
}

class Names : public ::testing::Test {
 protected:
  // The host file an open of name reaches, by its contents; or the DOS error.
  std::string open_contents(const char* name) {
    int16_t handle = -1;
    if (DosError err = OPEN_RO(name, &handle)) {
      return "error " + std::to_string(err);
    }
    std::array<char, 64> buffer{};
    uint16_t got = 0;
    EXPECT_EQ(READ(handle, buffer.data(), 64, &got), 0);
    EXPECT_EQ(CLOSE(handle), 0);
    return std::string(buffer.data(), got);
  }

  ScratchDir scratch_;
  PosixHost host_;
  ScopedHost use_{host_};
};

TEST_F(Names, MatchCaseInsensitively) {
  std::filesystem::create_directories("Sub/Inner");
  ScratchDir::write("Sub/Inner/Data.Bin", "data");
  ScratchDir::write("readme.txt", "readme");
  ScratchDir::write("abc", "lower");
  ScratchDir::write("ABC", "upper");
  ScratchDir::write("aBc", "mixed");
  std::string absolute = "C:" + scratch_.path() + "/SUB/INNER/DATA.BIN";
  for (char& ch : absolute) {
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  struct Case {
    std::string name;
    const char* want;
  };
  const Case cases[] = {
      {"README.TXT", "readme"},
      {"ReadMe.Txt", "readme"},
      {"SUB\\INNER\\DATA.BIN", "data"},
      {"sub/inner/data.bin", "data"},
      {"c:sub\\\\inner\\data.bin", "data"},
      {".\\SUB\\..\\sub\\INNER\\.\\DATA.BIN", "data"},
      {absolute, "data"},
      {"abc", "lower"},  // an exact name comes first
      {"aBc", "mixed"},
      {"Abc", "upper"},  // else the first in byte order
      {"README.TX", "error 2"},
      {"SUB\\NOPE\\DATA.BIN", "error 3"},
      {"A:README.TXT", "error 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(open_contents(c.name.c_str()), c.want);
  }
}

TEST_F(Names, CreatedNamesKeepTheirCase) {
  std::filesystem::create_directory("out");
  int16_t handle = -1;
  ASSERT_EQ(CREATE("OUT\\New.Scr", 0, &handle), 0);
  EXPECT_EQ(CLOSE(handle), 0);
  EXPECT_TRUE(std::filesystem::exists("out/New.Scr"));
  ASSERT_EQ(CREATE("out\\NEW.SCR", 0, &handle), 0);  // the same file again
  EXPECT_EQ(CLOSE(handle), 0);
  EXPECT_FALSE(std::filesystem::exists("out/NEW.SCR"));

  const mode_t old_mask = ::umask(027);
  ASSERT_EQ(CREATE("masked", 0, &handle), 0);
  ::umask(old_mask);
  EXPECT_EQ(CLOSE(handle), 0);
  struct stat info {};
  ASSERT_EQ(::stat("masked", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640U);
}

TEST(PosixHost, ErrnoToDosCodes) {
  struct Case {
    int host_errno;
    DosError file, exec;
  };
  const Case cases[] = {
      {ENOENT, 2, 2},   {ENOTDIR, 3, 3},  {EMFILE, 4, 5},   {ENFILE, 4, 5},
      {EACCES, 5, 5},   {EPERM, 5, 5},    {EROFS, 5, 5},    {EISDIR, 5, 5},
      {EBADF, 6, 5},    {ENOMEM, 8, 8},   {ENOEXEC, 5, 11}, {EAGAIN, 5, 8},
      {ELOOP, 5, 5},    {EIO, 5, 5},      {ETXTBSY, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host_errno);
    EXPECT_EQ(dos_error_of_errno(c.host_errno), c.file);
    EXPECT_EQ(dos_exec_error_of_errno(c.host_errno), c.exec);
  }
}

// Points a standard descriptor elsewhere for the life of the object.
class Redirect {
 public:
  Redirect(int fd, int replacement) : fd_(fd), saved_(::dup(fd)) { ::dup2(replacement, fd); }
  ~Redirect() {
    ::dup2(saved_, fd_);
    ::close(saved_);
  }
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
    SET_CURSOR_POS(row, static_cast<uint8_t>(column - 1));
    CHDISP(' ');
  }
  ::close(out);
  ::close(err);
  EXPECT_EQ(ScratchDir::read("out"), std::string("A\0B\r\n\x00\xFE\xFF\x80", 9));
  EXPECT_EQ(ScratchDir::read("err"), "ab\b ");
}

class PipedKeys : public ::testing::Test {
 protected:
  PipedKeys() {
    EXPECT_EQ(::pipe(fds_), 0);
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
  std::string keys(int count) {
    std::string got;
    for (int i = 0; i < count; ++i) {
      const Key key = host_.read_key();
      got += key.ascii == 13 ? std::string("<Enter>") : std::string(1, static_cast<char>(key.ascii));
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
  ASSERT_EQ(KB_READ(line.data(), 81), 2) << "a prompt after the end of input never waits";
}

TEST(PosixHost, EscapeSequencesToKeys) {
  struct Case {
    const char* sequence;
    uint8_t scan;
  };
  const Case cases[] = {
      {"\x1b[D", 0x4B}, {"\x1bOD", 0x4B}, {"\x1b[C", 0x4D}, {"\x1bOC", 0x4D},
      {"\x1b[A", 0x48}, {"\x1b[B", 0x50}, {"\x1b[H", 0x47}, {"\x1b[F", 0x4F},
      {"\x1b[3~", 0x53}, {"\x1b[2~", 0x52}, {"\x1b[5~", 0x49}, {"\x1b[6~", 0x51},
      {"\x1b[1;5D", 0}, {"\x1b[15~", 0}, {"\x1b[Z", 0},  {"\x1b", 0}, {"x[D", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sequence + 1);
    const Key key = key_of_escape(reinterpret_cast<const uint8_t*>(c.sequence),
                                  static_cast<uint16_t>(std::char_traits<char>::length(c.sequence)));
    EXPECT_EQ(key.ascii, 0);
    EXPECT_EQ(key.scan, c.scan);
  }
}

class Exec : public ::testing::Test {
 protected:
  static void program(const char* name, const std::string& text, mode_t mode) {
    ScratchDir::write(name, text);
    ::chmod(name, mode);
  }
  DosError run(const char* path, const char* tail_text) {
    std::array<uint8_t, 128> tail{};
    const size_t length = std::char_traits<char>::length(tail_text);
    tail[0] = static_cast<uint8_t>(length);
    std::copy(tail_text, tail_text + length, tail.begin() + 1);
    tail[1 + length] = '\r';
    const std::array<uint8_t, 16> no_fcb{};
    const ExecBlock block{0, tail.data(), no_fcb.data(), no_fcb.data()};
    return EXEC(path, &block);
  }

  ScratchDir scratch_;
  PosixHost host_;
  ScopedHost use_{host_};
};

TEST_F(Exec, RunsWithTheTailAndTheEnvironment) {
  program("voice.exe", "#!/bin/sh\necho \"$#:$1:$2\" > ran.txt\necho \"$LIBRARY_TEST_ENV\" >> ran.txt\n",
          0755);
  ::setenv("LIBRARY_TEST_ENV", "inherited", 1);
  EXPECT_EQ(run("VOICE.EXE", "/Q"), 0);
  EXPECT_EQ(ScratchDir::read("ran.txt"), "1:/Q:\ninherited\n");
  char expanded[kExpandedNameSize];
  FNAME_EXPAND("VOICE.EXE", expanded);
  EXPECT_EQ(run(expanded, "  one \t two  "), 0);
  EXPECT_EQ(ScratchDir::read("ran.txt"), "2:one:two\ninherited\n");
  ::unsetenv("LIBRARY_TEST_ENV");
}

TEST_F(Exec, Failures) {
  program("text.exe", "#!/bin/sh\nexit 0\n", 0644);
  program("junk.exe", "this is no program\n", 0755);
  std::filesystem::create_directory("folder.exe");
  struct Case {
    const char* path;
    DosError err;
  };
  for (const Case& c : {Case{"missing.exe", 2}, Case{"nodir\\voice.exe", 3},
                        Case{"D:\\VOICE.EXE", 3}, Case{"TEXT.EXE", 5},
                        Case{"folder.exe", 5}, Case{"junk.exe", 11}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(run(c.path, "/Q"), c.err);
  }
}

// A stand-in voice driver on a test socket: it answers every call as the driver
// would and keeps a journal of the bytes it received.
class TestDriver {
 public:
  explicit TestDriver(const std::string& name) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::copy(name.begin(), name.end(), address.sun_path + 1);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0) << errno;
    EXPECT_EQ(::listen(listener_, 4), 0);
    thread_ = std::thread([this] { serve(); });
  }
  ~TestDriver() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  std::string journal() {
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_;
  }
  int connections() const { return connections_; }

 private:
  bool wait_readable(int fd) {
    while (!stop_) {
      pollfd request{fd, POLLIN, 0};
      if (::poll(&request, 1, 20) > 0) {
        return true;
      }
    }
    return false;
  }
  bool take(int fd, char* byte) { return wait_readable(fd) && ::recv(fd, byte, 1, 0) == 1; }
  void serve() {
    while (wait_readable(listener_)) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      ++connections_;
      char function = 0;
      while (take(fd, &function)) {
        std::string request(1, function);
        char byte = 0;
        if (function == 0x00) {
          while (byte != '$' && take(fd, &byte)) {
            request += byte;
          }
        } else if (function == 0x01 || function == 0x02) {
          for (int i = 0; i < 2 && take(fd, &byte); ++i) {
            request += byte;
          }
        }
        {
          std::lock_guard<std::mutex> lock(mutex_);
          journal_ += request;
        }
        const char reply[2] = {function == 0x62 ? '\x44' : '\0', function == 0x62 ? '\x56' : '\0'};
        ::send(fd, reply, 2, MSG_NOSIGNAL);
      }
      ::close(fd);
    }
  }

  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::string journal_;
  std::thread thread_;
};

std::string voice_test_name() {
  static int count = 0;
  return "library-test-voice-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
}

bool call(uint16_t ax, uint16_t cx, const char* text, uint16_t* answer) {
  IntRegs regs{ax, cx, reinterpret_cast<const uint8_t*>(text)};
  const bool done = DOS_SOFT_INT(0xE1, &regs);
  *answer = regs.ax;
  return done;
}

TEST(Voice, CallsOnTheWire) {
  const std::string name = voice_test_name();
  PosixHost host;
  host.set_voice_socket_name(name.c_str());
  ScopedHost use(host);
  uint16_t answer = 0;
  EXPECT_EQ(DOS_GETVECTOR(0xE1), 0U) << "no driver yet";
  EXPECT_FALSE(call(0x6200, 0, nullptr, &answer));
  EXPECT_EQ(answer, 0x6200) << "an ignored call leaves AX";
  {
    TestDriver driver(name);
    EXPECT_NE(DOS_GETVECTOR(0xE1), 0U);
    EXPECT_EQ(DOS_GETVECTOR(0x21), 0U);
    ASSERT_TRUE(call(0x6200, 0, nullptr, &answer));
    EXPECT_EQ(answer, 0x5644);
    ASSERT_TRUE(call(0x0000, 0, "HEH-LOW$ignored", &answer));
    EXPECT_EQ(answer, 0);
    ASSERT_TRUE(call(0x0100, 0x1234, nullptr, &answer));
    ASSERT_TRUE(call(0x0200, 0x0102, nullptr, &answer));
    EXPECT_NE(DOS_GETVECTOR(0xE1), 0U);
    ASSERT_TRUE(call(0x6300, 0, nullptr, &answer));
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(call(0x5500, 0, nullptr, &answer)) << "no such driver function";
    const std::string endless(2000, 'A');
    EXPECT_FALSE(call(0x0000, 0, endless.c_str(), &answer)) << "no '$' within a request";
    EXPECT_EQ(driver.journal(), std::string("\x62\x00HEH-LOW$\x01\x34\x12\x02\x02\x01\x63", 17));
    EXPECT_EQ(driver.connections(), 1) << "one connection is kept";
  }
  EXPECT_FALSE(call(0x6200, 0, nullptr, &answer)) << "the driver went away";
  EXPECT_EQ(DOS_GETVECTOR(0xE1), 0U);
  TestDriver again(name);
  EXPECT_TRUE(call(0x6200, 0, nullptr, &answer)) << "a new driver is found";
  EXPECT_EQ(answer, 0x5644);
}

TEST(Voice, RefusesADriverOfAnotherUser) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can listen as another user";
  }
  const std::string name = voice_test_name();
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
      ::_exit(1);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::copy(name.begin(), name.end(), address.sun_path + 1);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0) {
      ::_exit(2);
    }
    const char ok = 'k';
    (void)!::write(ready[1], &ok, 1);
    for (;;) {
      ::pause();
    }
  }
  ::close(ready[1]);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  PosixHost host;
  host.set_voice_socket_name(name.c_str());
  EXPECT_FALSE(host.voice_vector_set());
  IntRegs regs{0x6200, 0, nullptr};
  EXPECT_FALSE(host.voice_call(&regs));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

}  // namespace

// Deleting is for files: a device, a pipe or a directory named as the output of a
// run (deleted after syntax errors) stays, as DOS leaves NUL alone.
TEST(PosixHost, DeleteRefusesWhatIsNotAFile) {
  ScratchDir scratch;
  PosixHost host;
  ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
  std::filesystem::create_directory("SUB");
  ScratchDir::write("FILE.TXT", "x");
  ASSERT_EQ(::symlink("FILE.TXT", "LINK"), 0);
  EXPECT_EQ(host.delete_file("pipe"), 5);
  EXPECT_EQ(host.delete_file("SUB"), 5);
  EXPECT_TRUE(std::filesystem::exists("PIPE"));
  EXPECT_TRUE(std::filesystem::exists("SUB"));
  EXPECT_EQ(host.delete_file("LINK"), 0);  // the link goes, the file it names stays
  EXPECT_TRUE(std::filesystem::exists("FILE.TXT"));
  EXPECT_EQ(host.delete_file("FILE.TXT"), 0);
  EXPECT_FALSE(std::filesystem::exists("FILE.TXT"));
}

// A current directory longer than DOS can hold is not cut to an ancestor: a relative
// name there fails to open, and a create makes nothing, where a cut at a separator
// would have reached the ancestor's file of the same name.
TEST(PosixHost, TooLongCurrentDirectoryNamesNothing) {
  ScratchDir scratch;
  PosixHost host;
  ScopedHost use(host);
  // Pad the first component so that the 63-character cut falls on a separator.
  const size_t base = scratch.path().size() - 1;  // without the leading '/'
  ASSERT_LT(base + 2, 62u);
  const std::string first(62 - base - 1, 'a');
  const std::string deep = first + "/" + std::string(20, 'b');
  std::filesystem::create_directories(deep);
  ScratchDir::write(first + "/X.TXT", "ancestor's file");
  std::filesystem::current_path(deep);
  std::array<char, kExpandedNameSize> name{};
  FNAME_EXPAND("X.TXT", name.data());
  int16_t handle = -1;
  EXPECT_EQ(OPEN_RO(name.data(), &handle), 3);
  EXPECT_EQ(CREATE(name.data(), 0, &handle), 3);
  EXPECT_EQ(ScratchDir::read(scratch.path() + "/" + first + "/X.TXT"), "ancestor's file");
  std::filesystem::current_path("/");
}
