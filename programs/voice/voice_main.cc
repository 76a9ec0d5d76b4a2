// VOICE.EXE, the voice driver program: serves the voice socket and speaks what the
// speech module sends, with espeak-ng.
//
//   VOICE.EXE /Q [/W file.wav] [/J journal]   install: detach, and return once the
//                                             driver listens (what the module runs)
//   VOICE.EXE [/F] [/W file.wav] [/J journal] serve in the foreground until release
//                                             or Ctrl-C, journalling every call to
//                                             standard output unless /J names a file
//
// /W writes the speech to a WAV file (16-bit mono) instead of the audio device; /J
// appends the journal of calls to a file. The module starts the driver with "/Q"
// alone, so a host that wants a WAV file or a journal from that driver sets
// ZEDERA_VOICE_WAV or ZEDERA_VOICE_JOURNAL in its environment, which the started
// driver inherits; /W and /J override them.
//
// Set rate takes words per minute, 80 to 450 (0 is the normal 175); set pitch takes
// 0 to 100 (normal 50); values beyond are cut (speech.h).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library/host_posix.h"
#include "library/version.h"
#include "programs/voice/server.h"
#include "programs/voice/speech.h"
#include "programs/voice/wav.h"

namespace {

constexpr char kUsage[] =
    "usage: VOICE.EXE [/Q | /F] [/W file.wav] [/J journal]\n"
    "  /Q  install the driver and return once it listens\n"
    "  /F  serve in the foreground (the default), journalling calls to standard output\n"
    "  /W  write the speech to a WAV file instead of the audio device\n"
    "  /J  append the journal of calls to a file\n"
    "  /H  show this help (also --help); --version shows the version\n"
    "  --voices[=LANGUAGE]  list the synthesizer's voices (of that language) and exit\n"
    "Without /W the driver opens the audio device before it reports ready; when it\n"
    "cannot, it says so on standard error and exits with 1.\n"
    "Environment: ZEDERA_VOICE_WAV and ZEDERA_VOICE_JOURNAL stand in for /W and /J;\n"
    "ZEDERA_VOICE_VOICE names the synthesizer's voice (default en-us),\n"
    "ZEDERA_VOICE_AMPLITUDE sets its amplitude (0-200, normal 100) and\n"
    "ZEDERA_VOICE_WORD_GAP the gap between words (units of 10 ms).\n"
    "Exit codes: 0 released (with /Q: the driver listens), 1 the driver could not start,\n"
    "ended on a signal or could not write its WAV file whole (which it removes), 2 a\n"
    "wrong argument.\n";

struct Options {
  bool install = false;
  std::string wav;
  std::string journal;
  VoiceSettings settings;
  bool list_voices = false;
  std::string voices_language;
};

// A setting from the environment: unset leaves *value; false (reported) for a value
// that is no number from 0 to limit.
bool number_setting(const char* name, int limit, int* value) {
  const char* text = std::getenv(name);
  if (text == nullptr || text[0] == '\0') {
    return true;
  }
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  if (errno != 0 || text[0] < '0' || text[0] > '9' || *end != '\0' || number > limit) {
    std::fprintf(stderr, "VOICE.EXE: %s must be a number from 0 to %d, not \"%s\"\n", name, limit,
                 text);
    return false;
  }
  *value = static_cast<int>(number);
  return true;
}

bool is_switch(const char* arg, char letter) {
  return (arg[0] == '/' || arg[0] == '-') &&
         (arg[1] == letter || arg[1] == static_cast<char>(letter - 'A' + 'a')) && arg[2] == '\0';
}

// False after a usage error (already reported).
bool parse_options(int argc, char** argv, Options* options, bool* help, bool* version) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (is_switch(arg, 'Q')) {
      options->install = true;
    } else if (is_switch(arg, 'F')) {
      options->install = false;
    } else if (is_switch(arg, 'W') || is_switch(arg, 'J')) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "VOICE.EXE: %s needs a file name\n%s", arg, kUsage);
        return false;
      }
      (is_switch(arg, 'W') ? options->wav : options->journal) = argv[++i];
    } else if (is_switch(arg, 'H') || is_switch(arg, '?') || std::strcmp(arg, "--help") == 0) {
      *help = true;
    } else if (std::strcmp(arg, "--version") == 0) {
      *version = true;
    } else if (std::strcmp(arg, "--voices") == 0 || std::strncmp(arg, "--voices=", 9) == 0) {
      options->list_voices = true;
      options->voices_language = arg[8] == '=' ? arg + 9 : "";
    } else {
      std::fprintf(stderr, "VOICE.EXE: unknown argument %s\n%s", arg, kUsage);
      return false;
    }
  }
  if (options->wav.empty()) {
    if (const char* value = std::getenv("ZEDERA_VOICE_WAV")) {
      options->wav = value;
    }
  }
  if (options->journal.empty()) {
    if (const char* value = std::getenv("ZEDERA_VOICE_JOURNAL")) {
      options->journal = value;
    }
  }
  if (const char* value = std::getenv("ZEDERA_VOICE_VOICE"); value != nullptr && value[0] != 0) {
    options->settings.voice = value;
  }
  constexpr int kLargestAmplitude = 200;
  constexpr int kLargestWordGap = 1000;
  return number_setting("ZEDERA_VOICE_AMPLITUDE", kLargestAmplitude,
                        &options->settings.amplitude) &&
         number_setting("ZEDERA_VOICE_WORD_GAP", kLargestWordGap, &options->settings.word_gap);
}

// Reports a failure: on standard error in the foreground, through the readiness pipe
// to the starting process when installing.
void fail(int ready_fd, const std::string& message) {
  if (ready_fd >= 0) {
    const std::string text = "E" + message;
    ssize_t ignored = ::write(ready_fd, text.data(), text.size());
    (void)ignored;
  } else {
    std::fprintf(stderr, "VOICE.EXE: %s\n", message.c_str());
  }
}

// The starting process of /Q: waits until the driver says it listens, or fails.
[[noreturn]] void wait_until_ready(int ready_fd) {
  std::string answer;
  char chunk[256];
  for (;;) {
    const ssize_t n = ::read(ready_fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    answer.append(chunk, static_cast<size_t>(n));
  }
  if (answer == "R") {
    _exit(0);
  }
  if (answer.empty()) {
    answer = "Ethe driver ended before it was ready";
  }
  std::fprintf(stderr, "VOICE.EXE: %s\n", answer.c_str() + 1);
  _exit(1);
}

// A resident driver keeps nothing of its starter: no terminal, no inherited files
// (the host's pipes would otherwise stay open for as long as the driver lives).
void detach_from_starter() {
  ::setsid();
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null_fd >= 0) {
    ::dup2(null_fd, 0);
    ::dup2(null_fd, 1);
    ::dup2(null_fd, 2);
    ::close(null_fd);
  }
  if (::chdir("/") != 0) {
    // the driver works with open files only; the directory is of no further use
  }
}

// Descriptors kept back from connections: the standard three, the socket, its lock,
// the signals, the queue's room, the WAV, the journal, espeak-ng's and the audio's.
constexpr rlim_t kReservedDescriptors = 32;

// Raises the soft limit of open files to the hard one and gives how many connections
// the driver can then serve, at most kMaxConnections.
size_t connection_limit() {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) {
    return kMaxConnections;
  }
  if (files.rlim_cur < files.rlim_max) {
    rlimit raised = files;
    raised.rlim_cur = files.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
      files = raised;
    }
  }
  if (files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= kMaxConnections + kReservedDescriptors) {
    return kMaxConnections;
  }
  return files.rlim_cur > kReservedDescriptors + 1
             ? static_cast<size_t>(files.rlim_cur - kReservedDescriptors)
             : 1;
}

// The most memory the driver has used, in kilobytes.
long peak_kilobytes() {
  rusage usage{};
  return ::getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

}  // namespace

int main(int argc, char** argv) {
  open_standard_descriptors();
  Options options;
  bool help = false;
  bool version = false;
  if (!parse_options(argc, argv, &options, &help, &version)) {
    return 2;
  }
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (version) {
    std::printf("VOICE.EXE (%s) %s, speaking through espeak-ng %s\n", kProjectName, kProjectVersion,
                espeak_version());
    return 0;
  }
  if (options.list_voices) {
    std::string text;
    std::string error;
    if (!list_voices(options.voices_language, &text, &error)) {
      std::fprintf(stderr, "VOICE.EXE: %s\n", error.c_str());
      return 1;
    }
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  if (options.install) {
    // Descriptors the host left open (its pipes, its own sockets) are not ours.
    ::close_range(3, ~0u, 0);
  }

  // The name first: a second driver gives up before it touches any file.
  VoiceSocketPath path{};
  const VoicePlace place = voice_socket_path(true, &path);
  if (place != VoicePlace::kFound) {
    std::fprintf(stderr, "VOICE.EXE: no place for the voice socket %s: %s\n", path.data(),
                 voice_place_text(place));
    return 1;
  }
  const std::string name = path.data();
  // The driver leaves its directory; the name is removed by its full path.
  std::string full_name = name;
  if (name[0] != '/') {
    std::array<char, 4096> cwd{};
    if (::getcwd(cwd.data(), cwd.size()) != nullptr) {
      full_name = std::string(cwd.data()) + "/" + name;
    }
  }
  int lock_fd = -1;
  const int listen_fd = bind_voice_socket(name.c_str(), &lock_fd);
  if (listen_fd < 0) {
    if (errno == EADDRINUSE) {
      std::fprintf(stderr, "VOICE.EXE: another voice driver already listens on %s\n", name.c_str());
    } else {
      std::fprintf(stderr, "VOICE.EXE: cannot bind %s: %s\n", name.c_str(), std::strerror(errno));
    }
    return 1;
  }
  const bool private_driver = std::getenv("ZEDERA_VOICE_PRIVATE") != nullptr;
  // Every early end below gives the name back.
  auto give_up = [&](int code) {
    ::close(listen_fd);
    unbind_voice_socket(full_name.c_str(), lock_fd);
    return code;
  };

  // Files are opened where the starter stands, before the driver leaves its directory.
  FILE* journal_file = nullptr;
  if (!options.journal.empty()) {
    journal_file = std::fopen(options.journal.c_str(), "ae");
    if (journal_file == nullptr) {
      std::fprintf(stderr, "VOICE.EXE: cannot open the journal %s: %s\n", options.journal.c_str(),
                   std::strerror(errno));
      return give_up(1);
    }
  }
  WavFile wav;
  // By its full path: an incomplete file is removed at the end, after the driver has
  // left its directory.
  std::string wav_path = options.wav;
  if (!wav_path.empty() && wav_path[0] != '/') {
    std::array<char, 4096> cwd{};
    if (::getcwd(cwd.data(), cwd.size()) != nullptr) {
      wav_path = std::string(cwd.data()) + "/" + wav_path;
    }
  }
  if (!options.wav.empty() && !wav.open(options.wav)) {
    std::fprintf(stderr, "VOICE.EXE: cannot write %s: %s\n", options.wav.c_str(),
                 wav.error().c_str());
    return give_up(1);
  }

  int ready_fd = -1;
  if (options.install) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
      std::fprintf(stderr, "VOICE.EXE: cannot make a pipe: %s\n", std::strerror(errno));
      return give_up(1);
    }
    const pid_t child = ::fork();
    if (child < 0) {
      std::fprintf(stderr, "VOICE.EXE: cannot start the driver: %s\n", std::strerror(errno));
      return give_up(1);
    }
    if (child > 0) {
      ::close(ready[1]);
      wait_until_ready(ready[0]);
    }
    ::close(ready[0]);
    ready_fd = ready[1];
    detach_from_starter();
  }

  Journal journal(journal_file != nullptr ? journal_file : (options.install ? nullptr : stdout));

  // Signals arrive as readable data in the serving loop; the synthesis thread, started
  // below, inherits the blocked mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  ::sigprocmask(SIG_BLOCK, &signals, nullptr);
  const int signal_fd = ::signalfd(-1, &signals, SFD_CLOEXEC);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);  // a WAV past the file size limit is a failed write

  std::string error;
  // Hosts beyond what accept has taken wait in the backlog, not refused.
  if (::listen(listen_fd, SOMAXCONN) != 0) {
    fail(ready_fd, std::string("cannot listen: ") + std::strerror(errno));
    return give_up(1);
  }
  Speech speech;
  speech.configure(options.settings);
  const SoundOutput output = wav.is_open() ? SoundOutput::kWav : SoundOutput::kAudio;
  if (!speech.start(
          output, &wav, [&journal](const std::string& text) { journal.note(text); }, &error)) {
    fail(ready_fd, error);
    return give_up(1);
  }
  journal.note("voice driver pid " + std::to_string(::getpid()) + " listens on " + name +
               (private_driver ? " (private)" : "") + ", speech to " +
               (wav.is_open() ? options.wav : std::string("the audio device")));
  if (ready_fd >= 0) {
    ssize_t ignored = ::write(ready_fd, "R", 1);
    (void)ignored;
    ::close(ready_fd);
  }
  ServeSetup setup;
  setup.listen_fd = listen_fd;
  setup.lock_fd = lock_fd;
  setup.socket_path = full_name;
  setup.signal_fd = signal_fd;
  setup.order =
      output == SoundOutput::kWav ? ReleaseOrder::kDrainThenReply : ReleaseOrder::kReplyThenDrain;
  setup.private_driver = private_driver;
  setup.max_connections = connection_limit();
  const int result = serve(setup, speech, journal);
  speech.finish(true);
  journal.note("peak speech queue " + std::to_string(speech.peak_queued()) + " of " +
               std::to_string(kQueueLimit) + " bytes, peak memory " +
               std::to_string(peak_kilobytes()) + " kB");
  journal.note("the voice driver ends");
  if (private_driver) {
    // The folder zsay made for this driver goes with it, also when zsay is gone (the
    // socket and its lock went with the name).
    const size_t slash = full_name.rfind('/');
    if (slash != std::string::npos && slash > 0) {
      ::rmdir(full_name.substr(0, slash).c_str());
    }
  }
  const bool wav_incomplete = wav.is_open() && speech.wav_failed();
  const bool wav_removed = wav_incomplete && !wav.is_stream() && ::unlink(wav_path.c_str()) == 0;
  wav.close();
  if (wav_incomplete) {
    const std::string text = "the WAV file " + options.wav + " could not be written whole (" +
                             wav.error() + ")" + (wav_removed ? ": it is removed" : "");
    journal.note(text);
    std::fprintf(stderr, "VOICE.EXE: %s\n", text.c_str());
  }
  if (journal_file != nullptr) {
    std::fclose(journal_file);
  }
  return wav_incomplete ? 1 : result;
}
