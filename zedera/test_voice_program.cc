// Test driver programs that the module starts as its driver program. Built three
// times: TEST_VOICE_MODE_install installs a driver when started with /Q (a listener
// process; the starting process ends once it listens), TEST_VOICE_MODE_none leaves no
// driver, TEST_VOICE_MODE_wrong_id installs one that answers identify with 0x1234.
// Each writes "start" and its arguments, then every call, to the journal file named
// by ZEDERA_TEST_JOURNAL. The listener ends on release or after 20 idle seconds.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "zedera/test_voice_server.h"

namespace {

constexpr int kIdleSeconds = 20;

#if defined(TEST_VOICE_MODE_none)
constexpr bool kInstalls = false;
constexpr uint16_t kIdentification = 0x5644;
#elif defined(TEST_VOICE_MODE_wrong_id)
constexpr bool kInstalls = true;
constexpr uint16_t kIdentification = 0x1234;
#else
constexpr bool kInstalls = true;
constexpr uint16_t kIdentification = 0x5644;
#endif

// Detaches from the test: a session of its own, no inherited descriptors.
void detach(int keep) {
  ::setsid();
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != keep) ::close(fd);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* journal_env = std::getenv("ZEDERA_TEST_JOURNAL");
  const std::string journal = journal_env ? journal_env : "";
  std::string start = "start";
  for (int i = 1; i < argc; ++i) start += std::string(" ") + argv[i];
  start += std::string(" (") + argv[0] + ")";
  if (!journal.empty()) append_journal(journal, start);

  const bool quiet_start = argc == 2 && std::string(argv[1]) == "/Q";
  if (!kInstalls || !quiet_start) return 0;

  int ready[2];
  if (::pipe(ready) != 0) return 1;
  const pid_t child = ::fork();
  if (child < 0) return 1;
  if (child == 0) {
    ::close(ready[0]);
    detach(ready[1]);
    TestVoiceServer::Options options;
    options.identification = kIdentification;
    options.end_on_release = true;
    options.journal = journal;
    options.idle_seconds = kIdleSeconds;
    TestVoiceServer server(options);
    const char ok = server.listen() ? 1 : 0;
    static_cast<void>(::write(ready[1], &ok, 1));
    ::close(ready[1]);
    if (!ok) _exit(1);
    server.serve();
    if (!journal.empty()) append_journal(journal, "ended");
    _exit(0);
  }
  ::close(ready[1]);
  char ok = 0;
  const bool answered = ::read(ready[0], &ok, 1) == 1;
  return answered && ok ? 0 : 1;
}
