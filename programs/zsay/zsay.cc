// zsay: a host program for the speech module. Loads zedera.so, opens it (which
// starts the voice driver program when none is resident), and speaks its arguments
// or, without them, standard input line by line.
#include <dlfcn.h>
#include <fcntl.h>
#include <getopt.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <type_traits>
#include <vector>

#include "library/disc.h"
#include "library/host_posix.h"
#include "library/version.h"
#include "programs/zsay/capture.h"
#include "programs/zsay/driver_watch.h"
#include "programs/zsay/ipa.h"
#include "programs/zsay/lexicon.h"
#include "programs/zsay/normalise.h"
#include "programs/zsay/pieces.h"
#include "programs/zsay/private_folder.h"
#include "programs/zsay/speech_plan.h"
#include "programs/zsay/spoken_marks.h"
#include "programs/zsay/ssml.h"
#include "programs/zsay/translator.h"
#include "programs/zsay/transliterate.h"
#include "programs/zsay/wav_relay.h"

namespace {

constexpr char kUsage[] =
    "usage: zsay [options] [text ...]\n"
    "Speaks the text, or standard input line by line, through the speech module.\n"
    "  -f, --file FILE              read the text from FILE, line by line (- is standard\n"
    "                               input)\n"
    "  -x, --phonemes               print what the module sends for each word instead of\n"
    "                               speaking: one line per line of text; needs no audio\n"
    "                               and starts no driver\n"
    "      --ipa                    ... the same in the International Phonetic Alphabet\n"
    "  -q, --quiet                  speak nothing (with -x or --ipa: only print)\n"
    "      --raw                    hand the text to the module as it is: no figures,\n"
    "                               abbreviations or UTF-8 turned into plain words, no\n"
    "                               lexicon (the module's own rules alone)\n"
    "  -l, --lexicon FILE           say the words of this lexicon by it (default:\n"
    "                               english.lex in zsay's library folder)\n"
    "      --no-lexicon             say every word by the module's rules\n"
    "  -m, --ssml                   the text is SSML (read whole, not line by line)\n"
    "      --punct[=CHARACTERS]     say the names of punctuation marks (of these only)\n"
    "  -k, --capitals N             say \"capital\" before a word that begins with one\n"
    "                               (any N above 0; 0 not)\n"
    "  -e, --exceptions FILE        load this exception file (instead of the default one)\n"
    "  -E, --no-default-exceptions  load no default exception file\n"
    "  -s, --speed N                speed in words per minute, 80-450 (175 normal)\n"
    "  -r, --rate N                 speech rate, 0-65535 (VOICE.EXE: words per minute,\n"
    "                               80-450; 0 normal)\n"
    "  -p, --pitch N                pitch, 0-65535 (VOICE.EXE: 0-100; 50 normal)\n"
    "  -a, --amplitude N            amplitude, 0-200 (100 normal)\n"
    "  -g, --word-gap N             a pause between words of N times 10 ms\n"
    "  -v, --voice VOICE            the synthesizer's voice (default en-us)\n"
    "      --voices[=LANGUAGE]      list the synthesizer's voices (of that language)\n"
    "  -P, --phonetic               the text is in the driver's phoneme codes\n"
    "  -d, --driver PATH            driver program to start when none is resident\n"
    "                               (default: VOICE.EXE in zsay's library folder)\n"
    "  -M, --module PATH            the speech module (default: zedera.so in zsay's\n"
    "                               library folder)\n"
    "  -w, --wav FILE               the driver started for zsay writes the speech to FILE\n"
    "      --stdout                 ... to standard output, once it is made (also -w -)\n"
    "  -j, --journal FILE           the driver started for zsay journals its calls to FILE\n"
    "  -h, --help                   show this help and exit\n"
    "      --release                end the resident voice driver (once no other program\n"
    "                               uses it) and exit; 3 when none is resident\n"
    "      --version                show the version and exit\n"
    "-a, -g and -v start a driver of zsay's own with these settings.\n"
    "Exit codes: 0 spoken, 1 usage error, 2 module not loaded, 3 no voice driver could be\n"
    "opened (the driver says why, such as no audio device), 4 exception file or lexicon\n"
    "not loaded, 5 interrupted, 6 the text file could not be read or the WAV not written\n"
    "out, 7 the voice driver went away or stopped answering before the text was spoken.\n";

enum Exit {
  kSpoken = 0,
  kUsageError = 1,
  kNoModule = 2,
  kNoDriver = 3,
  kNoExceptions = 4,
  kInterrupted = 5,
  kFileTrouble = 6,
  kDriverLost = 7
};

// The exception file a build may ship in zsay's library folder; loaded when present,
// unless -E or -e is given.
constexpr char kDefaultExceptionFile[] = "english.exc";
// The lexicon a build ships beside it; used when present, unless --no-lexicon or -l.
constexpr char kDefaultLexicon[] = "english.lex";
// A driver program that cannot exist, for --phonemes.
constexpr char kNoDriverProgram[] = "/dev/null/VOICE.EXE";
// The module keeps 81 characters of a driver program name.
constexpr size_t kDriverPathLimit = 81;

struct Options {
  std::string exceptions;
  bool default_exceptions = true;
  bool rate_given = false;
  uint16_t rate = 0;
  bool pitch_given = false;
  uint16_t pitch = 0;
  bool phonetic = false;
  std::string driver;
  std::string module;
  std::string wav;
  bool to_stdout = false;  // --stdout or -w -
  bool release = false;    // --release: end the resident driver
  std::string journal;
  std::string text_file;  // -f; "-" is standard input
  bool raw = false;
  std::string lexicon;      // -l
  bool use_lexicon = true;  // not --no-lexicon
  bool phonemes = false;    // -x
  bool ipa = false;         // --ipa
  bool quiet = false;       // -q
  bool ssml = false;        // -m
  bool punct = false;       // --punct
  std::string punct_marks;  // its marks; empty: all
  bool capitals = false;    // -k N with N above 0
  std::string amplitude;    // -a, -g, -v: settings of a driver of zsay's own
  std::string word_gap;
  std::string voice;
  bool list_voices = false;  // --voices
  std::string voices_language;
  std::vector<std::string> words;

  // Nothing is spoken: the text is only turned into phonemes.
  bool silent() const { return phonemes || ipa || quiet; }
  bool driver_settings() const { return !amplitude.empty() || !word_gap.empty() || !voice.empty(); }
};

// The module's eight entries, found by name.
struct Module {
  void* handle = nullptr;
  void (*talk)(const char*) = nullptr;
  void (*phonetic)(const char*) = nullptr;
  void (*open_talk)(uint16_t*) = nullptr;
  void (*close_talk)() = nullptr;
  void (*load_exception)(uint16_t*, const char*) = nullptr;
  void (*set_vrate)(const uint16_t*) = nullptr;
  void (*set_vpitch)(const uint16_t*) = nullptr;
  void (*set_vname)(const char*) = nullptr;
};

volatile std::sig_atomic_t interrupted = 0;

void on_signal(int) { interrupted = 1; }

std::string own_directory() {
  std::array<char, 4096> path{};
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) {
    return ".";
  }
  const std::string exe(path.data(), static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : exe.substr(0, slash));
}

bool file_exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The library folder, which holds zedera.so, VOICE.EXE and english.exc: zsay's own
// folder when the module is there (a build tree), else the installed folder reached
// from zsay's bin/ (resolved, so the driver's name stays short for the module).
std::string library_directory() {
  const std::string here = own_directory();
  if (file_exists(here + "/zedera.so")) {
    return here;
  }
  const std::string installed = here + "/" + ZSAY_ZEDERADIR_FROM_BINDIR;
  char* resolved = ::realpath(installed.c_str(), nullptr);
  if (resolved == nullptr) {
    return installed;
  }
  std::string folder(resolved);
  std::free(resolved);
  return folder;
}

bool parse_word(const char* text, uint16_t* value) {
  char* end = nullptr;
  errno = 0;
  // Decimal only: "010" is ten, "08" eight.
  const unsigned long number = std::strtoul(text, &end, 10);
  if (errno != 0 || text[0] < '0' || text[0] > '9' || *end != '\0' || number > 0xFFFF) {
    return false;
  }
  *value = static_cast<uint16_t>(number);
  return true;
}

// How long zsay waits for its own driver to finish a WAV file after the release.
constexpr int kWavDriverWaitMs = 30000;

// Options with a long name only.
constexpr int kRawOption = 256;
constexpr int kVersionOption = 257;
constexpr int kStdoutOption = 258;
constexpr int kReleaseOption = 259;
constexpr int kNoLexiconOption = 260;
constexpr int kIpaOption = 261;
constexpr int kPunctOption = 262;
constexpr int kVoicesOption = 263;

// A usage error: one line, and where to look.
bool usage_error(const std::string& message) {
  std::cerr << "zsay: " << message << "\nTry 'zsay --help' for more information.\n";
  return false;
}

// A number from 0 to limit for an option; false (reported) otherwise.
bool parse_setting(const char* name, const char* text, unsigned limit, std::string* value) {
  uint16_t number = 0;
  if (!parse_word(text, &number) || number > limit) {
    return usage_error(std::string("the ") + name + " must be a number from 0 to " +
                       std::to_string(limit) + ", not \"" + text + "\"");
  }
  *value = std::to_string(number);
  return true;
}

// False after a usage error (reported); *help for --help, *version for --version.
bool parse_options(int argc, char** argv, Options* options, bool* help, bool* version) {
  static const option kLong[] = {{"exceptions", required_argument, nullptr, 'e'},
                                 {"no-default-exceptions", no_argument, nullptr, 'E'},
                                 {"rate", required_argument, nullptr, 'r'},
                                 {"speed", required_argument, nullptr, 's'},
                                 {"pitch", required_argument, nullptr, 'p'},
                                 {"amplitude", required_argument, nullptr, 'a'},
                                 {"word-gap", required_argument, nullptr, 'g'},
                                 {"voice", required_argument, nullptr, 'v'},
                                 {"voices", optional_argument, nullptr, kVoicesOption},
                                 {"capitals", required_argument, nullptr, 'k'},
                                 {"quiet", no_argument, nullptr, 'q'},
                                 {"ipa", no_argument, nullptr, kIpaOption},
                                 {"ssml", no_argument, nullptr, 'm'},
                                 {"punct", optional_argument, nullptr, kPunctOption},
                                 {"phonetic", no_argument, nullptr, 'P'},
                                 {"driver", required_argument, nullptr, 'd'},
                                 {"module", required_argument, nullptr, 'M'},
                                 {"wav", required_argument, nullptr, 'w'},
                                 {"stdout", no_argument, nullptr, kStdoutOption},
                                 {"release", no_argument, nullptr, kReleaseOption},
                                 {"journal", required_argument, nullptr, 'j'},
                                 {"file", required_argument, nullptr, 'f'},
                                 {"phonemes", no_argument, nullptr, 'x'},
                                 {"raw", no_argument, nullptr, kRawOption},
                                 {"lexicon", required_argument, nullptr, 'l'},
                                 {"no-lexicon", no_argument, nullptr, kNoLexiconOption},
                                 {"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, kVersionOption},
                                 {nullptr, 0, nullptr, 0}};
  int c = 0;
  while ((c = ::getopt_long(argc, argv, "+e:Er:s:p:a:g:v:k:qmPd:M:w:j:f:l:xh", kLong, nullptr)) !=
         -1) {
    switch (c) {
      case 'e':
        options->exceptions = optarg;
        break;
      case 'E':
        options->default_exceptions = false;
        break;
      case 'r':
      case 's':
      case 'p': {
        uint16_t value = 0;
        if (!parse_word(optarg, &value)) {
          return usage_error(std::string("the ") +
                             (c == 'r'   ? "rate"
                              : c == 's' ? "speed"
                                         : "pitch") +
                             " must be a number from 0 to 65535, not \"" + optarg + "\"");
        }
        (c == 'p' ? options->pitch : options->rate) = value;
        (c == 'p' ? options->pitch_given : options->rate_given) = true;
        break;
      }
      case 'a':
        if (!parse_setting("amplitude", optarg, 200, &options->amplitude)) {
          return false;
        }
        break;
      case 'g':
        if (!parse_setting("word gap", optarg, 1000, &options->word_gap)) {
          return false;
        }
        break;
      case 'k': {
        std::string level;
        if (!parse_setting("capitals setting", optarg, 65535, &level)) {
          return false;
        }
        options->capitals = level != "0";
        break;
      }
      case 'v':
        // A voice name is handed to the driver's environment: letters, figures and
        // the signs of espeak-ng's names only.
        for (const char* p = optarg; *p != '\0'; ++p) {
          if (!std::isalnum(static_cast<unsigned char>(*p)) &&
              std::strchr("-_+/.", *p) == nullptr) {
            return usage_error(std::string("no voice is named \"") + optarg + "\"");
          }
        }
        if (optarg[0] == '\0') {
          return usage_error("the voice needs a name");
        }
        options->voice = optarg;
        break;
      case kVoicesOption:
        options->list_voices = true;
        options->voices_language = optarg != nullptr ? optarg : "";
        break;
      case 'q':
        options->quiet = true;
        break;
      case kIpaOption:
        options->ipa = true;
        break;
      case 'm':
        options->ssml = true;
        break;
      case kPunctOption:
        options->punct = true;
        options->punct_marks = optarg != nullptr ? optarg : "";
        break;
      case 'P':
        options->phonetic = true;
        break;
      case 'd':
        options->driver = optarg;
        break;
      case 'M':
        options->module = optarg;
        break;
      case 'w':
        options->wav = optarg;
        options->to_stdout = options->to_stdout || options->wav == "-";
        break;
      case kReleaseOption:
        options->release = true;
        break;
      case kStdoutOption:
        options->to_stdout = true;
        break;
      case 'j':
        options->journal = optarg;
        break;
      case 'f':
        options->text_file = optarg;
        break;
      case 'x':
        options->phonemes = true;
        break;
      case kRawOption:
        options->raw = true;
        break;
      case 'l':
        options->lexicon = optarg;
        break;
      case kNoLexiconOption:
        options->use_lexicon = false;
        break;
      case 'h':
        *help = true;
        return true;
      case kVersionOption:
        *version = true;
        return true;
      default:
        // getopt_long has said what was wrong.
        std::cerr << "Try 'zsay --help' for more information.\n";
        return false;
    }
  }
  for (int i = optind; i < argc; ++i) {
    options->words.emplace_back(argv[i]);
  }
  if (!options->text_file.empty() && !options->words.empty()) {
    return usage_error("give the text as arguments or with --file, not both");
  }
  if (options->to_stdout && !options->wav.empty() && options->wav != "-") {
    return usage_error("the speech goes either to --wav " + options->wav +
                       " or to --stdout, not both");
  }
  if (options->silent() &&
      (!options->wav.empty() || options->to_stdout || !options->journal.empty())) {
    return usage_error(
        "--phonemes starts no driver (nor do --ipa and -q), so --wav, --stdout and --journal "
        "cannot go with it");
  }
  return true;
}

bool load_module(const std::string& path, Module* module, std::string* error) {
  module->handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module->handle == nullptr) {
    *error = ::dlerror();
    return false;
  }
  bool complete = true;
  auto find = [&](const char* name, auto* entry) {
    void* symbol = ::dlsym(module->handle, name);
    if (symbol == nullptr) {
      *error += std::string(error->empty() ? "" : ", ") + name + " is missing";
      complete = false;
    }
    *entry = reinterpret_cast<std::remove_pointer_t<decltype(entry)>>(symbol);
  };
  find("FAR_TALK", &module->talk);
  find("FAR_PHONETIC", &module->phonetic);
  find("FAR_OPEN_TALK", &module->open_talk);
  find("FAR_CLOSE_TALK", &module->close_talk);
  find("FAR_LOAD_EXCEPTION", &module->load_exception);
  find("FAR_SET_VRATE", &module->set_vrate);
  find("FAR_SET_VPITCH", &module->set_vpitch);
  find("FAR_SET_VNAME", &module->set_vname);
  return complete;
}

std::string dos_error_text(uint16_t code) {
  std::array<char, 64> text{};
  ERROR_TEXT(static_cast<int16_t>(code), text.data(), static_cast<uint16_t>(text.size()));
  return text.data();
}

// A WAV file as the driver leaves it once written out: its header's data size is the
// rest of the file.
bool wav_file_whole(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
  std::array<unsigned char, 44> header{};
  if (size < static_cast<std::streamoff>(header.size()) || !file.seekg(0) ||
      !file.read(reinterpret_cast<char*>(header.data()), header.size())) {
    return false;
  }
  const uint32_t data = header[40] | static_cast<uint32_t>(header[41]) << 8 |
                        static_cast<uint32_t>(header[42]) << 16 |
                        static_cast<uint32_t>(header[43]) << 24;
  return std::memcmp(header.data(), "RIFF", 4) == 0 && data == size - 44;
}

// Loads one exception file; false (reported) when the module gives a DOS error.
bool load_exceptions(const Module& module, const std::string& file) {
  uint16_t result = 0;
  module.load_exception(&result, file.c_str());
  if (result != 0) {
    std::cerr << "zsay: cannot load the exception file " << file << ": " << dos_error_text(result)
              << " (DOS error " << result << ")\n";
    return false;
  }
  return true;
}

enum class Spoken { kAll, kInterrupted, kDriverLost };

// The calls for one line: normalised and planned by the lexicon unless --raw; codes
// of -P only brought to 7 bits.
std::vector<SpeechPart> line_parts(const std::string& line, const Options& options,
                                   const Lexicon& lexicon) {
  if (options.raw) {
    return {SpeechPart{options.phonetic, line}};
  }
  if (options.phonetic) {
    return {SpeechPart{true, transliterate(line)}};
  }
  std::string text = normalise(line);
  if (options.punct) {
    text = with_punctuation_names(text, options.punct_marks);
  }
  if (options.capitals) {
    text = with_capitals_named(text);
  }
  return plan_speech(lexicon, text);
}

// The whole text of -m: the arguments, or every line of the input.
std::string whole_text(const Options& options, std::istream& input) {
  std::string text;
  if (!options.words.empty()) {
    for (const std::string& word : options.words) {
      text += (text.empty() ? "" : " ") + word;
    }
    return text;
  }
  std::string line;
  while (!interrupted && std::getline(input, line)) {
    text += line + "\n";
  }
  return text;
}

// The normal rate and pitch that SSML's prosody scales.
uint16_t normal_rate(const Options& options) {
  constexpr uint16_t kWordsPerMinute = 175;
  return options.rate_given && options.rate > 0 ? options.rate : kWordsPerMinute;
}
uint16_t normal_pitch(const Options& options) {
  constexpr uint16_t kPitch = 50;
  return options.pitch_given ? options.pitch : kPitch;
}

// Hands one line to the module in pieces. Stops when a signal came or the driver has
// gone; *unspoken is then the text from the piece that may not have been spoken on.
Spoken speak_line(const Module& module, const std::string& line, const Options& options,
                  const Lexicon& lexicon, const DriverWatch& watch, std::string* unspoken) {
  struct Call {
    bool phonetic;
    std::string piece;
  };
  std::vector<Call> calls;
  for (const SpeechPart& part : line_parts(line, options, lexicon)) {
    for (std::string& piece : cut_pieces(part.text)) {
      calls.push_back(Call{part.phonetic, std::move(piece)});
    }
  }
  for (size_t i = 0; i < calls.size(); ++i) {
    if (interrupted) {
      return Spoken::kInterrupted;
    }
    if (calls[i].phonetic) {
      module.phonetic(calls[i].piece.c_str());
    } else {
      module.talk(calls[i].piece.c_str());
    }
    // A call the driver could not take is not reported by the module: a driver that
    // has gone is seen on zsay's own connection.
    if (interrupted || watch.gone()) {
      unspoken->clear();
      for (size_t j = i; j < calls.size(); ++j) {
        *unspoken += calls[j].piece;
      }
      return interrupted ? Spoken::kInterrupted : Spoken::kDriverLost;
    }
  }
  return Spoken::kAll;
}

// With --phonemes, the line of what the module sent since the last one.
int stdout_error = 0;  // errno of the first failed write of standard output

void print_phonemes(PhonemeCapture* capture, const Options& options) {
  if (capture == nullptr) {
    return;
  }
  const std::string line = phoneme_line(capture->take());
  if (options.phonemes || options.ipa) {
    std::cout << (options.ipa ? ipa_line(line) : line) << std::endl;
    if (!std::cout && stdout_error == 0) {
      stdout_error = errno != 0 ? errno : EIO;
    }
  }
}

constexpr char kBusyMessage[] =
    "zsay: the voice driver is busy: it serves as many programs as it can; try again later\n";

// Why an open failed, as the socket shows it.
void report_failed_open(const std::string& driver) {
  constexpr int kProbeMs = 1000;
  switch (probe_driver(kProbeMs)) {
    case DriverState::kSilent:
      std::cerr << "zsay: a voice driver is resident but does not answer (is it stopped?)\n";
      return;
    case DriverState::kNotADriver:
      std::cerr << "zsay: what listens on the voice socket does not answer as a voice driver\n";
      return;
    case DriverState::kBusy:
      std::cerr << kBusyMessage;
      return;
    case DriverState::kNone:
    case DriverState::kAnswers:
      break;
  }
  std::cerr << "zsay: no voice driver could be opened (none is resident, and " << driver
            << " did not start one); --wav FILE writes the speech to a file instead\n";
}

// After a signal: whether the driver is still answering. When it is, the module is
// linked to it again (a call cut short by the signal left the link given up), so
// that closing releases a driver the module started; when not, the message says so.
void after_interruption(const Module& module) {
  constexpr int kProbeMs = 1000;
  const DriverState state = probe_driver(kProbeMs);
  if (state == DriverState::kSilent) {
    std::cerr << "zsay: the voice driver does not answer (is it stopped?)\n";
  } else if (state == DriverState::kAnswers) {
    uint16_t result = 0;
    module.open_talk(&result);
  }
}

// Everything after the module is loaded; the caller closes it on every path.
// input is the text when no words were given; capture is set for --phonemes, whose
// output line follows each line of text.
int speak(const Module& module, const Options& options, const Lexicon& lexicon,
          const std::string& driver, std::istream& input, PhonemeCapture* capture) {
  module.set_vname(driver.c_str());
  uint16_t result = 0;
  module.open_talk(&result);
  if (result != 0 && capture != nullptr) {
    std::cerr << "zsay: the speech module did not answer on zsay's own socket "
              << capture->socket_path() << "\n";
    return kNoDriver;
  }
  if (result != 0) {
    report_failed_open(driver);
    return kNoDriver;
  }
  DriverWatch watch;
  watch.start();
  // Opening emptied the dictionary; a file of the user replaces the default one.
  if (!options.exceptions.empty()) {
    if (!load_exceptions(module, options.exceptions)) {
      return kNoExceptions;
    }
  } else if (options.default_exceptions) {
    const std::string shipped = library_directory() + "/" + kDefaultExceptionFile;
    if (file_exists(shipped) && !load_exceptions(module, shipped)) {
      return kNoExceptions;
    }
  }
  if (options.rate_given) {
    module.set_vrate(&options.rate);
  }
  if (options.pitch_given) {
    module.set_vpitch(&options.pitch);
  }
  std::string unspoken;
  Spoken spoken = Spoken::kAll;
  size_t line_number = 0;
  bool more_lines = false;
  if (options.ssml) {
    // The document's text pieces, and its changes of rate and pitch between them.
    for (const SsmlPiece& piece :
         read_ssml(whole_text(options, input), normal_rate(options), normal_pitch(options))) {
      if (spoken != Spoken::kAll || interrupted) {
        break;
      }
      if (piece.kind == SsmlPiece::Kind::kText) {
        spoken = speak_line(module, piece.text, options, lexicon, watch, &unspoken);
      } else if (capture == nullptr) {
        (piece.kind == SsmlPiece::Kind::kRate ? module.set_vrate : module.set_vpitch)(&piece.value);
      }
    }
    print_phonemes(capture, options);
  } else if (!options.words.empty()) {
    std::string line;
    for (const std::string& word : options.words) {
      line += (line.empty() ? "" : " ") + word;
    }
    spoken = speak_line(module, line, options, lexicon, watch, &unspoken);
    print_phonemes(capture, options);
  } else {
    std::string line;
    while (spoken == Spoken::kAll && !interrupted && std::getline(input, line)) {
      ++line_number;
      spoken = speak_line(module, line, options, lexicon, watch, &unspoken);
      print_phonemes(capture, options);
    }
    more_lines = spoken == Spoken::kDriverLost && input.peek() != std::char_traits<char>::eof();
  }
  if (spoken == Spoken::kDriverLost) {
    std::cerr << "zsay: the voice driver went away; not spoken: \"" << unspoken << "\"";
    if (line_number > 0) {
      std::cerr << " (line " << line_number << ")"
                << (more_lines ? " and every line after it" : "");
    }
    std::cerr << "\n";
    return kDriverLost;
  }
  if (interrupted) {
    watch.stop();
    after_interruption(module);
    return kInterrupted;
  }
  return kSpoken;
}

// Loads the lexicon zsay uses: the one of -l, else the shipped one when present; none
// with --raw or --no-lexicon. False (reported) when a lexicon cannot be used.
bool load_lexicon(const Options& options, Lexicon* lexicon) {
  if (options.raw || !options.use_lexicon) {
    return true;
  }
  std::string path = options.lexicon;
  if (path.empty()) {
    path = library_directory() + "/" + kDefaultLexicon;
    if (!file_exists(path)) {
      return true;
    }
  }
  std::string error;
  if (!lexicon->load(path, &error)) {
    std::cerr << "zsay: the lexicon " << path << " " << error << "\n";
    return false;
  }
  return true;
}

// --phonemes with the module's translator linked in: no socket and no driver. Each
// line's output follows it, written out whenever no more input is waiting.
int phonemes_in_process(const Options& options, const Lexicon& lexicon, std::istream& input) {
  InProcessTranslator translator;
  if (!options.exceptions.empty() || options.default_exceptions) {
    const std::string file = !options.exceptions.empty()
                                 ? options.exceptions
                                 : library_directory() + "/" + kDefaultExceptionFile;
    if (!options.exceptions.empty() || file_exists(file)) {
      if (const uint16_t result = translator.load_exceptions(file)) {
        std::cerr << "zsay: cannot load the exception file " << file << ": "
                  << dos_error_text(result) << " (DOS error " << result << ")\n";
        return kNoExceptions;
      }
    }
  }
  // The strings the module would send for a line, each word on its own.
  std::vector<std::string> speech;
  auto translate = [&](const std::string& line) {
    for (const SpeechPart& part : line_parts(line, options, lexicon)) {
      for (const std::string& piece : cut_pieces(part.text)) {
        if (part.phonetic) {
          translator.phonetic(piece.c_str());
        } else {
          translator.talk(piece.c_str());
        }
        for (std::string& said : translator.take()) {
          if (part.phonetic && !options.raw && !options.phonetic) {
            for (std::string& word : phonetic_words(said)) {
              speech.push_back(std::move(word));
            }
          } else {
            speech.push_back(std::move(said));
          }
        }
      }
    }
  };
  auto print = [&] {
    const std::string line = phoneme_line(speech);
    speech.clear();
    if (options.phonemes || options.ipa) {
      std::cout << (options.ipa ? ipa_line(line) : line) << '\n';
    }
  };
  if (options.ssml) {
    for (const SsmlPiece& piece :
         read_ssml(whole_text(options, input), normal_rate(options), normal_pitch(options))) {
      if (piece.kind == SsmlPiece::Kind::kText) {
        translate(piece.text);
      }
    }
    print();
  } else if (!options.words.empty()) {
    std::string line;
    for (const std::string& word : options.words) {
      line += (line.empty() ? "" : " ") + word;
    }
    translate(line);
    print();
  } else {
    std::string line;
    while (!interrupted && std::getline(input, line)) {
      translate(line);
      print();
      if (input.rdbuf()->in_avail() <= 0) {
        std::cout.flush();
      }
    }
  }
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "zsay: cannot write to standard output: "
              << std::strerror(errno != 0 ? errno : EIO) << "\n";
    return kFileTrouble;
  }
  if (interrupted) {
    std::cerr << "zsay: interrupted\n";
    return kInterrupted;
  }
  return kSpoken;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed standard output would become /dev/null, where nothing written is seen.
  const bool stdout_closed = ::fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF;
  open_standard_descriptors();
  ::signal(SIGXFSZ, SIG_IGN);  // a file past the size limit is a failed write, reported
  Options options;
  bool help = false;
  bool version = false;
  if (!parse_options(argc, argv, &options, &help, &version)) {
    return kUsageError;
  }
  if (help) {
    std::cout << kUsage;
    return kSpoken;
  }
  if (version) {
    std::cout << "zsay (" << kProjectName << ") " << kProjectVersion << "\n";
    return kSpoken;
  }
  if (options.list_voices) {
    // The driver program knows its synthesizer's voices.
    const std::string driver =
        options.driver.empty() ? library_directory() + "/VOICE.EXE" : options.driver;
    const std::string argument = "--voices=" + options.voices_language;
    ::execl(driver.c_str(), driver.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    std::cerr << "zsay: cannot run " << driver << ": " << std::strerror(errno) << "\n";
    return kNoDriver;
  }
  if (options.release) {
    std::string path;
    const DriverState state = release_resident_driver(&path);
    if (state == DriverState::kNone) {
      std::cerr << "zsay: no voice driver is resident" << (path.empty() ? "" : " at " + path)
                << "\n";
      return kNoDriver;
    }
    if (state == DriverState::kBusy) {
      std::cerr << kBusyMessage;
      return kNoDriver;
    }
    if (state != DriverState::kAnswers) {
      std::cerr << "zsay: the voice driver at " << path << " did not answer the release\n";
      return kDriverLost;
    }
    return kSpoken;
  }
  // The text file is opened first, so a wrong name starts no driver.
  std::ifstream text_file;
  if (!options.text_file.empty() && options.text_file != "-") {
    struct stat info {};
    if (::stat(options.text_file.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      std::cerr << "zsay: cannot read " << options.text_file << ": it is a directory\n";
      return kFileTrouble;
    }
    text_file.open(options.text_file, std::ios::binary);
    if (!text_file) {
      std::cerr << "zsay: cannot read " << options.text_file << ": " << std::strerror(errno)
                << "\n";
      return kFileTrouble;
    }
  }
  Lexicon lexicon;
  if (!load_lexicon(options, &lexicon)) {
    return kNoExceptions;
  }
  std::istream& input = text_file.is_open() ? text_file : std::cin;
  if ((options.to_stdout || options.phonemes || options.ipa) && stdout_closed) {
    std::cerr << "zsay: standard output is closed\n";
    return kFileTrouble;
  }
  // --phonemes with the module built in: nothing to load, nothing to link.
  if (options.silent() && options.module.empty()) {
    std::ios::sync_with_stdio(false);
    return phonemes_in_process(options, lexicon, input);
  }
  std::string error;
  // --phonemes: the module talks to zsay's own socket, and the driver it would start
  // when it finds none can never exist (a file below a device).
  PhonemeCapture capture;
  if (options.silent()) {
    if (!capture.start(&error)) {
      std::cerr << "zsay: " << error << "\n";
      return kNoDriver;
    }
    ::setenv("ZEDERA_VOICE_SOCKET", capture.socket_path().c_str(), 1);
    options.driver = kNoDriverProgram;
  }
  const std::string here = library_directory();
  const std::string module_path = options.module.empty() ? here + "/zedera.so" : options.module;
  const std::string driver = options.driver.empty() ? here + "/VOICE.EXE" : options.driver;
  if (driver.size() > kDriverPathLimit) {
    usage_error("the driver program's path is longer than " + std::to_string(kDriverPathLimit) +
                " characters, which the module cannot hold: " + driver);
    return kUsageError;
  }
  if (options.to_stdout && ::isatty(STDOUT_FILENO)) {
    std::cerr << "zsay: standard output is a terminal; send the WAV to a player (zsay "
                 "--stdout TEXT | aplay) or to a file with --wav FILE\n";
    return kUsageError;
  }
  // --stdout: the driver streams the WAV into a FIFO of zsay's, which zsay writes out
  // as it comes (wav_relay.h). A file of --wav is the driver's to write; zsay makes
  // sure first that it can be written, and afterwards that it is whole.
  const bool relayed = options.to_stdout;
  const std::string wav_target = options.to_stdout ? "" : options.wav;
  if (!wav_target.empty()) {
    const int fd = ::open(wav_target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      std::cerr << "zsay: cannot write " << wav_target << ": " << std::strerror(errno) << "\n";
      return kFileTrouble;
    }
    ::close(fd);
  }
  // A WAV file or a journal comes from a driver of zsay's own: it listens on a socket
  // in a private folder, inherits zsay's environment (which tells it where to write)
  // and ends when zsay has gone, however zsay ends. Other speech goes to the user's
  // resident driver, started when there is none.
  PrivateFolder voice_folder;
  if (relayed || !options.wav.empty() || !options.journal.empty() || options.driver_settings()) {
    if (!voice_folder.make("zsay-voice-", &error)) {
      std::cerr << "zsay: " << error << "\n";
      return kNoDriver;
    }
    if (relayed) {
      options.wav = voice_folder.file("speech.wav");
    }
    ::setenv("ZEDERA_VOICE_SOCKET", voice_folder.file("socket").c_str(), 1);
    ::setenv("ZEDERA_VOICE_PRIVATE", "1", 1);
    if (!options.wav.empty()) {
      ::setenv("ZEDERA_VOICE_WAV", options.wav.c_str(), 1);
    }
    if (!options.journal.empty()) {
      ::setenv("ZEDERA_VOICE_JOURNAL", options.journal.c_str(), 1);
    }
    // The settings only a driver's start takes (the module has no call for them).
    for (const auto& [name, value] : {std::pair{"ZEDERA_VOICE_AMPLITUDE", &options.amplitude},
                                      std::pair{"ZEDERA_VOICE_WORD_GAP", &options.word_gap},
                                      std::pair{"ZEDERA_VOICE_VOICE", &options.voice}}) {
      if (!value->empty()) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  } else if (!options.silent()) {
    ::unsetenv("ZEDERA_VOICE_PRIVATE");
    VoiceSocketPath place{};
    const VoicePlace found = voice_socket_path(false, &place);
    if (found != VoicePlace::kFound) {
      std::cerr << "zsay: no voice driver can be reached at " << place.data() << ": "
                << voice_place_text(found) << "\n";
      return kNoDriver;
    }
  }

  WavRelay relay;
  if (relayed && !relay.start(options.wav, wav_target, &error)) {
    std::cerr << "zsay: " << error << "\n";
    return kFileTrouble;
  }
  Module module;
  if (!load_module(module_path, &module, &error)) {
    std::cerr << "zsay: cannot load the speech module " << module_path << ": " << error << "\n";
    return kNoModule;
  }
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    ::sigaction(signal_number, &action, nullptr);  // no SA_RESTART: a read ends early
  }
  const int code =
      speak(module, options, lexicon, driver, input, options.silent() ? &capture : nullptr);
  // zsay's own driver finishes the WAV file after it has answered the release: the
  // file is checked once that driver has ended.
  const pid_t wav_driver = wav_target.empty() ? 0 : driver_process();
  module.close_talk();  // releases a driver the module started
  if (wav_driver > 0 && !wait_for_end(wav_driver, kWavDriverWaitMs)) {
    std::cerr << "zsay: the voice driver writing " << wav_target << " did not end\n";
  }
  if (code == kInterrupted) {
    std::cerr << "zsay: interrupted\n";
  }
  const bool wav_whole = relay.finish(&error);
  if (relayed && !wav_whole && (code == kSpoken || code == kInterrupted)) {
    std::cerr << "zsay: cannot write the WAV "
              << (options.to_stdout ? "to standard output" : "file " + wav_target) << ": " << error
              << "\n";
    return kFileTrouble;
  }
  struct stat wav_info {};
  // Only a regular file is checked and removed: never a device or a pipe. A file the
  // driver removed itself, as incomplete, is gone.
  const bool wav_gone = !wav_target.empty() && ::stat(wav_target.c_str(), &wav_info) != 0;
  if (wav_gone ||
      (!wav_target.empty() && S_ISREG(wav_info.st_mode) && !wav_file_whole(wav_target))) {
    if (!wav_gone) {
      ::unlink(wav_target.c_str());
    }
    if (code == kSpoken || code == kInterrupted) {
      std::cerr << "zsay: the WAV file " << wav_target
                << " could not be written whole (is the disc full?); the incomplete file is "
                   "removed\n";
      return kFileTrouble;
    }
  }
  if (code == kSpoken && stdout_error != 0) {
    std::cerr << "zsay: cannot write to standard output: " << std::strerror(stdout_error) << "\n";
    return kFileTrouble;
  }
  return code;
}
