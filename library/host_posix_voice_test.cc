// The POSIX host's voice driver interrupt: where the socket is, calls on the wire to
// a stand-in driver, a driver that went away, the driver's hold on its name, and a
// driver of another user refused.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "library/dos.h"
#include "library/host_posix.h"
#include "library/test_scratch.h"
#include "library/voice_wire.h"

namespace {

// A stand-in voice driver on a test socket: it answers every call as the driver
// would and keeps a journal of the bytes it received.
class TestDriver {
 public:
  // The socket is bound and listening before the thread starts, so a host may connect as soon as
  // the constructor returns: the connection waits in the backlog until serve() accepts it.
  explicit TestDriver(const std::string& path) : path_(path) {
    listener_ = bind_voice_socket(path.c_str(), &lock_);
    EXPECT_GE(listener_, 0) << errno;
    EXPECT_EQ(::listen(listener_, 4), 0);
    thread_ = std::thread([this] { serve(); });
  }
  ~TestDriver() {
    // The order matters: stop_ lets serve() leave its loops, join waits for that, and only then
    // may the listener it polls be closed and the name given up.
    stop_ = true;
    thread_.join();
    ::close(listener_);
    unbind_voice_socket(path_.c_str(), lock_);
  }
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  std::string journal() {
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_;
  }
  int connections() const { return connections_; }
  // Closes the connection being served and waits until it is closed.
  void drop_connection() {
    drop_ = true;
    while (drop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  bool wait_readable(int fd) {
    while (!stop_ && !(drop_ && fd != listener_)) {
      pollfd request{fd, POLLIN, 0};
      if (::poll(&request, 1, 20) > 0) {
        return true;
      }
    }
    return false;
  }
  void serve() {
    while (wait_readable(listener_)) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) {
        continue;
      }
      ++connections_;
      VoiceCallDecoder decoder;
      uint8_t byte = 0;
      while (wait_readable(fd) && ::recv(fd, &byte, 1, 0) == 1) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          journal_ += static_cast<char>(byte);
        }
        if (decoder.take(std::span<const uint8_t>(&byte, 1)) == 1 && decoder.complete()) {
          const auto reply = encode_voice_word(voice_reply_word(decoder.call().function));
          ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
      }
      ::close(fd);
      drop_ = false;
    }
  }

  std::string path_;
  int listener_ = -1;
  int lock_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<bool> drop_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::string journal_;
  std::thread thread_;
};

// The high byte of ax is the driver function, so 0x6200 asks for function 0x62. AX is copied out
// even when the call fails, which lets a test see that it was left alone.
bool call(uint16_t ax, uint16_t cx, const char* text, uint16_t* answer) {
  IntRegs regs{ax, cx, reinterpret_cast<const uint8_t*>(text)};
  const bool done = DOS_SOFT_INT(0xE1, &regs);
  *answer = regs.ax;
  return done;
}

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      // The text is copied because setenv or unsetenv may invalidate the pointer getenv returned.
      // had_ tells a variable that was set but empty from one that was not set. The name itself is
      // kept only as a pointer and must outlive the object.
      old_ = old;
      had_ = true;
    }
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(VoiceSocket, PlaceFollowsTheEnvironmentAndChecksTheFolder) {
  ScratchDir scratch;
  std::filesystem::create_directory("runtime");
  ::chmod("runtime", 0700);
  std::filesystem::create_directory("open-runtime");
  ::chmod("open-runtime", 0755);
  std::filesystem::create_directories("shared/.zedera-voice");
  ::chmod("shared/.zedera-voice", 0755);
  std::filesystem::create_directories("elsewhere/.zedera-voice");
  ::chmod("elsewhere/.zedera-voice", 0700);
  std::filesystem::create_directory("linked");
  ASSERT_EQ(
      ::symlink((scratch.path() + "/elsewhere/.zedera-voice").c_str(), "linked/.zedera-voice"), 0);
  const std::string here = scratch.path();
  struct Case {
    const char* name;
    const char* chosen;   // ZEDERA_VOICE_SOCKET
    std::string runtime;  // XDG_RUNTIME_DIR
    std::string home;
    bool make_folder;
    VoicePlace place;
    std::string path;
  };
  const std::string long_name(120, 'x');
  // A socket path holds 107 characters; "/.zedera-voice/socket" takes 21 of them.
  const std::string home_at_limit = "/" + std::string(107 - 21 - 1, 'h');
  const Case cases[] = {
      {"chosen path", "/some/where.sock", here + "/runtime", here, true, VoicePlace::kFound,
       "/some/where.sock"},
      {"chosen path too long", long_name.c_str(), "", here, true, VoicePlace::kTooLong, ""},
      {"private runtime folder", nullptr, here + "/runtime", here, true, VoicePlace::kFound,
       here + "/runtime/zedera-voice.sock"},
      {"runtime folder others may enter", nullptr, here + "/open-runtime", here + "/new", false,
       VoicePlace::kFound, here + "/new/.zedera-voice/socket"},
      {"no runtime folder, none made", nullptr, "", here + "/new", false, VoicePlace::kFound,
       here + "/new/.zedera-voice/socket"},
      {"folder made", nullptr, "", here, true, VoicePlace::kFound, here + "/.zedera-voice/socket"},
      {"folder of mode 0755", nullptr, "", here + "/shared", false, VoicePlace::kUnsafeFolder, ""},
      {"folder that is a link", nullptr, "", here + "/linked", true, VoicePlace::kUnsafeFolder, ""},
      {"folder that cannot be made", nullptr, "", here + "/missing/deeper", true,
       VoicePlace::kNoFolder, ""},
      {"home at the limit", nullptr, "", home_at_limit, false, VoicePlace::kFound,
       home_at_limit + "/.zedera-voice/socket"},
      {"home one past the limit", nullptr, "", home_at_limit + "h", false, VoicePlace::kTooLong,
       ""},
      {"no home", nullptr, "", "", true, VoicePlace::kNoFolder, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv chosen("ZEDERA_VOICE_SOCKET", c.chosen);
    ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime.empty() ? nullptr : c.runtime.c_str());
    VoiceSocketPath path{};
    EXPECT_EQ(voice_socket_path(c.make_folder, &path, c.home.c_str()), c.place);
    if (c.place == VoicePlace::kFound) {
      EXPECT_EQ(std::string(path.data()), c.path);
    }
  }
  struct stat info {};
  ASSERT_EQ(::lstat(".zedera-voice", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700U) << "the folder is made private";
}

// Without a home given, the user database's is used, whatever $HOME says: the place
// lies under a folder other users cannot write first.
TEST(VoiceSocket, FallbackLiesInTheUsersHomeNotUnderTmp) {
  ScopedEnv chosen("ZEDERA_VOICE_SOCKET", nullptr);
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv home("HOME", "/tmp");
  VoiceSocketPath path{};
  const VoicePlace place = voice_socket_path(false, &path);
  ASSERT_TRUE(place == VoicePlace::kFound || place == VoicePlace::kTooLong);
  if (place == VoicePlace::kFound) {
    const std::string text = path.data();
    EXPECT_EQ(text.rfind("/tmp/", 0), std::string::npos) << text;
    EXPECT_NE(text.find("/.zedera-voice/socket"), std::string::npos) << text;
  }
}

TEST(VoiceSocket, ADriverHoldsItsNameAndADeadOnesSocketIsReplaced) {
  ScratchDir scratch;
  const std::string path = scratch.path() + "/voice.sock";
  int lock = -1;
  const int first = bind_voice_socket(path.c_str(), &lock);
  ASSERT_GE(first, 0);
  int second_lock = -1;
  EXPECT_EQ(bind_voice_socket(path.c_str(), &second_lock), -1);
  EXPECT_EQ(errno, EADDRINUSE) << "a second driver gives way";
  // A driver that dies leaves its socket file; the lock goes with the process.
  const pid_t child = ::fork();
  if (child == 0) {
    int child_lock = -1;
    ::close(first);
    ::close(lock);
    _exit(bind_voice_socket((scratch.path() + "/other.sock").c_str(), &child_lock) >= 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(std::filesystem::exists(scratch.path() + "/other.sock"));
  int other_lock = -1;
  const int replaced = bind_voice_socket((scratch.path() + "/other.sock").c_str(), &other_lock);
  EXPECT_GE(replaced, 0) << "the dead driver's socket is replaced";
  ::close(replaced);
  unbind_voice_socket((scratch.path() + "/other.sock").c_str(), other_lock);
  // Unbound, the name is free at once, and neither the socket nor its lock is left.
  ::close(first);
  unbind_voice_socket(path.c_str(), lock);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".lock"));
  const int again = bind_voice_socket(path.c_str(), &lock);
  EXPECT_GE(again, 0);
  ::close(again);
  unbind_voice_socket(path.c_str(), lock);
}

TEST(Voice, CallsOnTheWire) {
  ScratchDir scratch;
  const std::string path = scratch.path() + "/voice.sock";
  PosixHost host;
  host.set_voice_socket_path(path.c_str());
  ScopedHost use(host);
  uint16_t answer = 0;
  EXPECT_EQ(DOS_GETVECTOR(0xE1), 0U) << "no driver yet";
  EXPECT_FALSE(call(0x6200, 0, nullptr, &answer));
  EXPECT_EQ(answer, 0x6200) << "an ignored call leaves AX";
  {
    TestDriver driver(path);
    EXPECT_NE(DOS_GETVECTOR(0xE1), 0U);
    EXPECT_EQ(DOS_GETVECTOR(0x21), 0U);
    ASSERT_TRUE(call(0x6200, 0, nullptr, &answer));
    EXPECT_EQ(answer, 0x5644);
    // The request ends at the first '$'; the text after it never reaches the journal.
    ASSERT_TRUE(call(0x0000, 0, "HEH-LOW$ignored", &answer));
    EXPECT_EQ(answer, 0);
    // CX travels low byte first, so 0x1234 appears in the journal as 34 12.
    ASSERT_TRUE(call(0x0100, 0x1234, nullptr, &answer));
    ASSERT_TRUE(call(0x0200, 0x0102, nullptr, &answer));
    EXPECT_NE(DOS_GETVECTOR(0xE1), 0U);
    // The encoder yields no request for this function, so nothing is sent and the connection stays
    // usable.
    EXPECT_FALSE(call(0x5500, 0, nullptr, &answer)) << "no such driver function";
    // 2000 characters without a '$' overrun the 1024-byte request buffer, so this too is refused
    // before anything is sent.
    const std::string endless(2000, 'A');
    EXPECT_FALSE(call(0x0000, 0, endless.c_str(), &answer)) << "no '$' within a request";
    ASSERT_TRUE(call(0x6300, 0, nullptr, &answer));
    EXPECT_EQ(answer, 0);
    // The 17 bytes are 1 for identify, 9 for speak with its '$', 3 each for the two calls that
    // carry CX, and 1 for release. The two refused calls left no trace.
    EXPECT_EQ(driver.journal(), std::string("\x62\x00HEH-LOW$\x01\x34\x12\x02\x02\x01\x63", 17));
    EXPECT_EQ(driver.connections(), 1) << "one connection is kept";
  }
  EXPECT_FALSE(call(0x6200, 0, nullptr, &answer)) << "the driver went away";
  EXPECT_EQ(DOS_GETVECTOR(0xE1), 0U);
  TestDriver again(path);
  // A driver that has gone is not remembered as silent, so voice_call itself connects to the new
  // one.
  EXPECT_TRUE(call(0x6200, 0, nullptr, &answer)) << "a new driver is found";
  EXPECT_EQ(answer, 0x5644);
}

TEST(Voice, AnAnsweredReleaseDropsTheLink) {
  ScratchDir scratch;
  const std::string path = scratch.path() + "/voice.sock";
  TestDriver driver(path);  // a stand-in that, unlike a driver, stays after release
  PosixHost host;
  host.set_voice_socket_path(path.c_str());
  ScopedHost use(host);
  uint16_t answer = 0;
  ASSERT_TRUE(call(0x6300, 0, nullptr, &answer));
  // A released driver is ending: the next call must look for a driver afresh.
  ASSERT_TRUE(call(0x6200, 0, nullptr, &answer));
  // The count rises on accept, before any reply, so it is settled once the second call returns.
  EXPECT_EQ(driver.connections(), 2);
}

// The connection is kept between calls; one the driver closed, or a driver that was
// replaced by another on the same name, is seen at the next call, which goes to the
// driver that listens now instead of failing.
TEST(Voice, AKeptConnectionThatEndedIsSeenAndTheDriverReconnected) {
  struct Case {
    const char* name;
    bool replace;  // a new driver on the name, or the same one that dropped the connection
  };
  for (const Case& c :
       {Case{"driver closed the connection", false}, Case{"driver replaced", true}}) {
    SCOPED_TRACE(c.name);
    ScratchDir scratch;
    const std::string path = scratch.path() + "/voice.sock";
    PosixHost host;
    host.set_voice_socket_path(path.c_str());
    ScopedHost use(host);
    auto first = std::make_unique<TestDriver>(path);
    uint16_t answer = 0;
    ASSERT_TRUE(call(0x6200, 0, nullptr, &answer));
    ASSERT_TRUE(call(0x0000, 0, "AA$", &answer));
    EXPECT_EQ(first->connections(), 1) << "the connection is kept";
    if (c.replace) {
      first.reset();
      first = std::make_unique<TestDriver>(path);
    } else {
      first->drop_connection();
    }
    ASSERT_TRUE(call(0x6200, 0, nullptr, &answer));
    EXPECT_EQ(answer, 0x5644);
    ASSERT_TRUE(call(0x0000, 0, "EH$", &answer));
    EXPECT_EQ(first->connections(), c.replace ? 1 : 2);
    EXPECT_EQ(first->journal(), c.replace ? std::string("\x62\x00"
                                                        "EH$",
                                                        5)
                                          : std::string("\x62\x00"
                                                        "AA$\x62\x00"
                                                        "EH$",
                                                        10));
  }
}

volatile sig_atomic_t alarms = 0;
void count_alarm(int) { alarms = alarms + 1; }

// A driver that takes the connection and never answers: the wait for its answer ends
// when a caught signal comes, and every later call is ignored without waiting until
// the vector is looked up again.
TEST(Voice, ASignalEndsTheWaitForADriverThatDoesNotAnswer) {
  ScratchDir scratch;
  const std::string path = scratch.path() + "/silent.sock";
  int lock = -1;
  const int silent = bind_voice_socket(path.c_str(), &lock);
  ASSERT_GE(silent, 0);
  ASSERT_EQ(::listen(silent, 4), 0);  // connections wait in the backlog, unanswered
  struct sigaction action {};
  // With a handler installed the signal interrupts poll with EINTR; by default SIGALRM would end
  // the process.
  action.sa_handler = count_alarm;
  sigemptyset(&action.sa_mask);
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGALRM, &action, &previous), 0);
  PosixHost host;
  host.set_voice_socket_path(path.c_str());
  alarms = 0;
  // Fires once after 200 ms, since the interval is zero.
  itimerval first{{0, 0}, {0, 200000}};
  ::setitimer(ITIMER_REAL, &first, nullptr);
  // Speak is used because its wait has no time limit, so only the signal can end it; identify
  // would give up by itself after 10 seconds.
  IntRegs speak{0x0000, 0, reinterpret_cast<const uint8_t*>("AA$")};
  // The backlog accepts the connection and the request is sent, then the wait for a reply is
  // interrupted. The host closes the link and marks the driver as unanswering.
  EXPECT_FALSE(host.voice_call(&speak));
  EXPECT_EQ(alarms, 1) << "the wait ended with the signal";
  // A safety net: should the next call wait, this signal ends it and the count shows it.
  itimerval safety{{0, 0}, {2, 0}};
  ::setitimer(ITIMER_REAL, &safety, nullptr);
  IntRegs release{0x6300, 0, nullptr};
  // That mark makes voice_call return before it connects or sends anything.
  EXPECT_FALSE(host.voice_call(&release));
  EXPECT_EQ(alarms, 1) << "the release after an unanswered call waited";
  itimerval off{};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  // The lookup clears the mark and connects again. It needs no reply, so the silent listener is
  // enough, and its backlog has room for this second connection.
  EXPECT_TRUE(host.voice_vector_set()) << "a fresh look finds the socket again";
  ::sigaction(SIGALRM, &previous, nullptr);
  ::close(silent);
  unbind_voice_socket(path.c_str(), lock);
}

TEST(Voice, TheEnvironmentNamesTheSocket) {
  ScratchDir scratch;
  const std::string path = scratch.path() + "/chosen.sock";
  ScopedEnv chosen("ZEDERA_VOICE_SOCKET", path.c_str());
  TestDriver driver(path);
  // No path is set on this host, so voice_call finds the socket through the environment when it
  // connects, without an earlier vector lookup.
  PosixHost host;
  IntRegs regs{0x6200, 0, nullptr};
  ASSERT_TRUE(host.voice_call(&regs));
  EXPECT_EQ(regs.ax, 0x5644);
}

TEST(Voice, RefusesADriverOfAnotherUser) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can listen as another user";
  }
  ScratchDir scratch;
  ::chmod(scratch.path().c_str(), 0777);
  const std::string path = scratch.path() + "/voice.sock";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, because after setuid the process no longer has the right to do
    // so.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
      ::_exit(1);
    }
    int lock = -1;
    const int fd = bind_voice_socket(path.c_str(), &lock);
    // The socket is opened to everyone, so file permissions can't be what turns the host away.
    if (fd < 0 || ::chmod(path.c_str(), 0777) != 0 || ::listen(fd, 4) != 0) {
      ::_exit(2);
    }
    const char ok = 'k';
    (void)!::write(ready[1], &ok, 1);
    // The child must stay alive to keep the socket listening until the parent kills it.
    for (;;) {
      ::pause();
    }
  }
  ::close(ready[1]);
  char ok = 0;
  // Waits until the child is listening. If the child fails it exits, the last write end closes and
  // the read returns 0, so the test fails instead of hanging.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ::close(ready[0]);
  PosixHost host;
  host.set_voice_socket_path(path.c_str());
  // The connection itself succeeds, but the peer's user, 65534, is not this process's user, so the
  // host closes it and reports no driver.
  EXPECT_FALSE(host.voice_vector_set());
  IntRegs regs{0x6200, 0, nullptr};
  // A refused peer does not count as silent, so this call really connects again and is refused
  // again.
  EXPECT_FALSE(host.voice_call(&regs));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

}  // namespace
