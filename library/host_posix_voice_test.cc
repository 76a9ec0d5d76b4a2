// The POSIX host's voice driver interrupt: calls on the wire to a stand-in driver,
// a driver that went away, and a driver of another user refused.
#include "library/host_posix.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "library/dos.h"

namespace {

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
