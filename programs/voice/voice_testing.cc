// Test helpers and the test main of voice_tests and zsay_tests.
#include "programs/voice/voice_testing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "library/host_posix.h"
#include "programs/voice/wav.h"

// Gives tests the means to run a program, talk to a voice driver and judge what it did. main sets
// ZEDERA_VOICE_SOCKET before any test runs, so programs started by run_program inherit it. A call
// goes from connect_driver through driver_call; the journal a driver writes is read back as text
// and split into calls, speech and the driver's pid. That pid feeds wait_for_driver_end, which can
// reap a detached driver because main made this process a subreaper.
ScratchDir::ScratchDir() {
  std::string pattern = "/tmp/voice_test.XXXXXX";
  // mkdtemp fills in the X's inside the string itself, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
  }
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The overload with an error code does not throw on a failed removal, which matters in a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_text(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the text is in the file before
  // run_program forks.
  std::ofstream(path, std::ios::binary) << text;
}

RunResult run_program(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment, const std::string& input,
                      const std::string& directory) {
  // Files rather than pipes carry the three streams: the program can write any amount without this
  // process draining it, and a detached driver that still holds the output does not delay the
  // return.
  ScratchDir io;
  const std::string in_path = io.file("in");
  const std::string out_path = io.file("out");
  const std::string err_path = io.file("err");
  write_text(in_path, input);
  RunResult result;
  const pid_t child = ::fork();
  if (child == 0) {
    const int in_fd = ::open(in_path.c_str(), O_RDONLY);
    const int out_fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0 ||
        (!directory.empty() && ::chdir(directory.c_str()) != 0)) {
      // _exit skips destructors and exit handlers; a normal exit in the forked child could run
      // handlers that belong to the test process.
      _exit(127);
    }
    ::dup2(in_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    for (const std::string& setting : environment) {
      // Only the first '=' splits, so "A=B=C" sets A to "B=C". This runs in the child and leaves
      // the environment of the tests alone.
      const size_t equals = setting.find('=');
      ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) {
      args.push_back(const_cast<char*>(arg.c_str()));
    }
    // execv finds the end of the arguments by this null. It does not search PATH, and a relative
    // argv[0] is resolved after the chdir above.
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = read_text(out_path);
  result.err = read_text(err_path);
  return result;
}

std::string driver_socket() {
  VoiceSocketPath path{};
  return voice_socket_path(false, &path) == VoicePlace::kFound ? path.data() : "";
}

int connect_driver() {
  const int fd = connect_voice_socket(driver_socket().c_str());
  if (fd >= 0) {
    // Without a limit, a driver that never answers would hang the test; after ten seconds recv
    // fails and driver_call returns false.
    timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  }
  return fd;
}

int connect_any_driver(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Equality is refused too, since the copy below includes the terminating zero.
  if (path.size() >= sizeof address.sun_path) {
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  timeval wait{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  return fd;
}

bool driver_listening() {
  const int fd = connect_driver();
  if (fd < 0) {
    return false;
  }
  ::close(fd);
  return true;
}

bool driver_call(int fd, const std::string& request, uint16_t* reply) {
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    return false;
  }
  uint8_t bytes[2];
  size_t got = 0;
  // A stream socket may deliver the two bytes separately. The low byte comes first: 0x34, 0x12
  // gives 0x1234.
  while (got < 2) {
    const ssize_t n = ::recv(fd, bytes + got, 2 - got, 0);
    if (n <= 0) {
      return false;
    }
    got += static_cast<size_t>(n);
  }
  *reply = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  return true;
}

namespace {

std::vector<std::string> journal_lines(const std::string& path, bool notes) {
  std::vector<std::string> lines;
  std::istringstream text(read_text(path));
  std::string line;
  while (std::getline(text, line)) {
    if ((line.rfind("# ", 0) == 0) == notes) {
      lines.push_back(notes ? line.substr(2) : line);
    }
  }
  return lines;
}

}  // namespace

std::vector<std::string> journal_calls(const std::string& path) {
  return journal_lines(path, false);
}

std::vector<std::string> journal_notes(const std::string& path) {
  return journal_lines(path, true);
}

std::vector<std::string> journal_speech(const std::string& path) {
  std::vector<std::string> speech;
  for (const std::string& line : journal_calls(path)) {
    if (line.rfind("speak \"", 0) != 0) {
      continue;
    }
    std::string text;
    // The text starts at 7, just after `speak "`, and ends at the first unescaped quote. For
    // `\x41B` the hex branch adds 'A' and moves i to the '1', so the loop goes on at 'B'.
    for (size_t i = 7; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'x' && i + 3 < line.size()) {
        text += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
        i += 3;
      } else if (line[i] == '\\' && i + 1 < line.size()) {
        text += line[++i];
      } else {
        text += line[i];
      }
    }
    speech.push_back(text);
  }
  return speech;
}

pid_t journal_driver_pid(const std::string& path) {
  for (const std::string& note : journal_notes(path)) {
    if (note.rfind("voice driver pid ", 0) == 0) {
      // 17 is the length of the prefix; atoi stops at the first character after the digits. The
      // first matching note wins.
      return static_cast<pid_t>(std::atoi(note.c_str() + 17));
    }
  }
  return 0;
}

bool wait_for_driver_end(pid_t pid, int seconds) {
  // journal_driver_pid gives 0 when it finds no note, and kill would take 0 or a negative pid as a
  // group of processes.
  if (pid <= 0) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    // ECHILD alone does not prove the end: a driver not yet handed over to this process is no
    // child of it either. Signal 0 checks whether the pid still exists.
    if (reaped == pid || (reaped < 0 && errno == ECHILD && ::kill(pid, 0) != 0)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return false;
}

double wav_seconds(const std::string& path) {
  WavInfo info;
  return read_wav_info(path, &info) ? info.seconds() : -1.0;
}

int main(int argc, char** argv) {
  // Each test process has a voice socket of its own, so that its drivers never meet
  // a real one or another test's, and tests may run side by side.
  std::string folder = "/tmp/voice_socket.XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) {
    return 1;
  }
  ::setenv("ZEDERA_VOICE_SOCKET", (folder + "/socket").c_str(), 1);
  // Drivers detach from the programs that start them; they come back to us to be reaped.
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return result;
}
