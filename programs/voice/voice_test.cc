// Tests of the voice driver: the code table and its espeak-ng spelling, the call
// reader, and VOICE.EXE itself on the socket (installing with /Q, the peer check,
// peers that leave mid-call, bytes that are no codes, the foreground journal).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "programs/voice/phonemes.h"
#include "programs/voice/server.h"
#include "programs/voice/speech.h"
#include "programs/voice/voice_testing.h"

namespace {

using Strings = std::vector<std::string>;

// Waits (two seconds at most) for a journal note that contains the text.
bool wait_for_note(const std::string& journal, const std::string& text) {
  for (int tries = 0; tries < 200; ++tries) {
    for (const std::string& note : journal_notes(journal)) {
      if (note.find(text) != std::string::npos) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(PhonemeCodes, AreTheModulesTableInOrder) {
  std::string codes;
  std::set<std::string> distinct;
  for (const PhonemeCode& entry : kPhonemeCodes) {
    codes += std::string(entry.code) + " ";
    distinct.insert(entry.code);
  }
  EXPECT_EQ(codes,
            "AA AE AH AO AX EH ER IH IX IY OH UH AY AW EY OW UW B /C CH DH D F G /H J K L M NX N "
            "P R SH S TH T V WH W Y ZH Z DX Q RX LX QX ");
  EXPECT_EQ(distinct.size(), kPhonemeCodes.size());
}

TEST(PhonemeCodes, SpeakStringsBecomeEspeakInput) {
  struct Case {
    const char* name;
    std::string speak;
    const char* want;
  };
  const Case cases[] = {
      {"longest code first", "/HEHLOW$", "[[hEloU]]"},
      {"DH before D", "DHAX$", "[[D@]]"},
      {"NX before N, TH before T", "THIHNX$", "[[TIN]]"},
      {"apostrophe skipped", "DUWN'T$", "[[du:nt]]"},
      {"blanks break words", "/HEH LOW $", "[[hE]] [[loU]]"},
      {"neighbours that would run together", "TSHAEIH$", "[[t|Sa|I]]"},
      {"CH is one sound", "CHAE$", "[[tSa]]"},
      {"lower case counts", "kaet$", "[[kat]]"},
      {"a mark alone says nothing", ",$", ""},
      {"a blank alone says nothing", " $", ""},
      {"no codes at all", "\x01\xFF~#123XA$", ""},
      {"unknown letters and digits skipped inside a word", "BX9AAB$", "[[bA:b]]"},
      {"separators between codes", "B-B#B$", "[[b]] [[b]] [[b]]"},
      {"text after the dollar ignored", "B$AA", "[[b]]"},
      {"no dollar at all", "AA", "[[A:]]"},
      {"phonetic text with punctuation", "/HEHLOW, WERLD.$", "[[hEloU]], [[w3:ld]]."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(espeak_input(c.speak), c.want);
  }
}

TEST(PhonemeCodes, TranslatorWordsGatherIntoASentence) {
  Utterance utterance;
  for (const char* speak : {"/HEHLOW$", ",$", " $", "WERLD$"}) {
    utterance.add(speak);
  }
  EXPECT_FALSE(utterance.sentence_ended());
  utterance.add(".$");
  EXPECT_TRUE(utterance.sentence_ended());
  EXPECT_EQ(utterance.take(), "[[hEloU]], [[w3:ld]].");
  EXPECT_TRUE(utterance.empty());
  EXPECT_FALSE(utterance.sentence_ended());
}

TEST(Speech, RateAndPitchValuesMapOntoEspeak) {
  struct Case {
    uint16_t value;
    int rate;
    int pitch;
  };
  for (const Case& c : {Case{0, 175, 0}, Case{1, 80, 1}, Case{50, 80, 50}, Case{80, 80, 80},
                        Case{100, 100, 100}, Case{101, 101, 100}, Case{250, 250, 100},
                        Case{450, 450, 100}, Case{451, 450, 100}, Case{65535, 450, 100}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(espeak_rate(c.value), c.rate);
    EXPECT_EQ(espeak_pitch(c.value), c.pitch);
  }
}

// Feeds a byte stream in pieces of the given size and lists the calls as journal lines.
// Reading stops after release.
Strings read_calls(const std::string& stream, size_t piece, VoiceCallDecoder* decoder) {
  Strings calls;
  for (size_t at = 0; at < stream.size(); at += piece) {
    const std::string part = stream.substr(at, piece);
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(part.data()), part.size());
    while (!bytes.empty()) {
      bytes = bytes.subspan(decoder->take(bytes));
      if (decoder->complete()) {
        const VoiceCallDecoder::Call call = decoder->call();
        calls.push_back(describe_call(call, voice_reply_word(call.function)));
        if (call.function == static_cast<uint8_t>(VoiceFunction::RELEASE)) {
          return calls;
        }
      }
    }
  }
  return calls;
}

TEST(CallDecoder, TakesCallsApartHoweverTheBytesArrive) {
  const std::string stream = std::string("\x62", 1) + std::string("\x02\xFA\x00", 3) +
                             std::string("\x01\x3C\x00", 3) + std::string("\x00/HEHLOW$", 9) +
                             std::string("\x00,$", 3) + std::string("\x41", 1) +
                             std::string("\x63", 1) + std::string("\x62", 1);
  const Strings want = {"identify -> 0x5644",     "set rate 250 -> 0x0000",
                        "set pitch 60 -> 0x0000", "speak \"/HEHLOW$\" -> 0x0000",
                        "speak \",$\" -> 0x0000", "function 0x41 -> 0x0000",
                        "release -> 0x0000"};
  for (const size_t piece : {size_t{1}, size_t{2}, size_t{5}, stream.size()}) {
    SCOPED_TRACE(piece);
    VoiceCallDecoder decoder;
    EXPECT_EQ(read_calls(stream, piece, &decoder), want);  // nothing read after release
  }
}

TEST(CallDecoder, CutsAnOverlongStringAndStaysInStep) {
  VoiceCallDecoder decoder;
  const size_t limit = VoiceCallDecoder::kTextLimit;
  const std::string stream =
      std::string(1, '\0') + std::string(limit + 904, 'A') + "$" + std::string("\x62", 1);
  const Strings calls = read_calls(stream, 1000, &decoder);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0],
            "speak \"" + std::string(limit, 'A') + "$\" -> 0x0000 (string cut at 4096 bytes)");
  EXPECT_EQ(calls[1], "identify -> 0x5644");
}

// The limit is kept whole: a string of exactly kTextLimit bytes is not cut, one byte
// more is, and either way the next call follows in step.
TEST(CallDecoder, CutsOnlyPastTheLimit) {
  const size_t limit = VoiceCallDecoder::kTextLimit;
  struct Case {
    const char* name;
    size_t length;
    size_t kept;
    bool cut;
  };
  for (const Case& c :
       {Case{"one short", limit - 1, limit - 1, false}, Case{"at the limit", limit, limit, false},
        Case{"one past", limit + 1, limit, true}}) {
    SCOPED_TRACE(c.name);
    VoiceCallDecoder decoder;
    const std::string stream =
        std::string(1, '\0') + std::string(c.length, 'B') + "$" + std::string("\x62", 1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    const size_t used = decoder.take(std::span<const uint8_t>(bytes, stream.size()));
    ASSERT_TRUE(decoder.complete());
    EXPECT_EQ(used, c.length + 2);
    const VoiceCallDecoder::Call call = decoder.call();
    EXPECT_EQ(call.cut, c.cut);
    ASSERT_EQ(call.text.size(), c.kept + 1);
    EXPECT_EQ(call.text.back(), '$');
    EXPECT_EQ(describe_call(call, 0).find(" (string cut at 4096 bytes)") != std::string::npos,
              c.cut);
    decoder.take(std::span<const uint8_t>(bytes + used, stream.size() - used));
    ASSERT_TRUE(decoder.complete());
    EXPECT_EQ(decoder.call().function, 0x62);
  }
}

TEST(CallDecoder, TellsWhatAnUnfinishedCallHadReceived) {
  struct Case {
    std::string stream;
    const char* want;
  };
  const Case cases[] = {{std::string("\x00/HEH", 5), "speak, 4 bytes of its string"},
                        {std::string("\x02", 1), "set rate, no byte of its value"},
                        {std::string("\x01\x10", 2), "set pitch, 1 byte of its value"},
                        {std::string("\x62", 1), "nothing"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    VoiceCallDecoder decoder;
    read_calls(c.stream, c.stream.size(), &decoder);
    EXPECT_EQ(decoder.mid_call(), std::string(c.want) != "nothing");
    EXPECT_EQ(describe_unfinished(decoder), c.want);
  }
}

TEST(Journal, QuotesEveryByteReadably) {
  EXPECT_EQ(journal_quote(std::string("A \"b\"\\\x01\xFF$", 9)), "\"A \\\"b\\\"\\\\\\x01\\xFF$\"");
}

// VOICE.EXE installed with /Q, writing to a WAV file and a journal in a scratch
// folder; released (or at worst killed) at the end of each test.
class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(driver_listening()) << "a voice driver is already resident";
    const RunResult run = run_program({VOICE_EXE, "/Q", "/W", wav_, "/J", journal_});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // /Q returns only once the driver listens.
    ASSERT_TRUE(driver_listening());
    pid_ = journal_driver_pid(journal_);
    ASSERT_GT(pid_, 0);
  }

  void TearDown() override {
    if (driver_listening()) {
      release();
    }
    EXPECT_TRUE(wait_for_driver_end(pid_));
  }

  uint16_t call(const std::string& request) {
    const int fd = connect_driver();
    uint16_t reply = 0xEEEE;
    EXPECT_TRUE(fd >= 0 && driver_call(fd, request, &reply));
    ::close(fd);
    return reply;
  }

  void release() { EXPECT_EQ(call(std::string("\x63", 1)), 0); }

  ScratchDir scratch_;
  const std::string wav_ = scratch_.file("speech.wav");
  const std::string journal_ = scratch_.file("journal.txt");
  pid_t pid_ = 0;
};

TEST_F(Driver, ServesTheFiveFunctionsAndEndsAtRelease) {
  const int fd = connect_driver();
  ASSERT_GE(fd, 0);
  struct Case {
    std::string request;
    uint16_t reply;
  };
  const Case cases[] = {{std::string("\x62", 1), 0x5644},    {std::string("\x02\xC8\x00", 3), 0},
                        {std::string("\x01\x32\x00", 3), 0}, {std::string("\x00/HEHLOW$", 9), 0},
                        {std::string("\x00.$", 3), 0},       {std::string("\x63", 1), 0}};
  for (const Case& c : cases) {
    uint16_t reply = 0xEEEE;
    ASSERT_TRUE(driver_call(fd, c.request, &reply));
    EXPECT_EQ(reply, c.reply);
  }
  ::close(fd);
  EXPECT_FALSE(driver_listening());  // the name is gone as soon as release is answered
  EXPECT_TRUE(wait_for_driver_end(pid_));
  EXPECT_EQ(
      journal_calls(journal_),
      (Strings{"identify -> 0x5644", "set rate 200 -> 0x0000", "set pitch 50 -> 0x0000",
               "speak \"/HEHLOW$\" -> 0x0000", "speak \".$\" -> 0x0000", "release -> 0x0000"}));
  EXPECT_EQ(journal_notes(journal_).back(), "the voice driver ends");
  // The WAV is complete when release has been answered.
  EXPECT_GT(wav_seconds(wav_), 0.2);
}

TEST_F(Driver, RefusesAPeerOfAnotherUser) {
  // The socket's folder keeps other users out; opened up here, the driver's own
  // check must refuse them.
  const std::string socket = driver_socket();
  const std::string folder = socket.substr(0, socket.rfind('/'));
  ::chmod(folder.c_str(), 0711);
  ::chmod(socket.c_str(), 0777);
  const pid_t child = ::fork();
  if (child == 0) {
    // Exit 0 only when the driver closes the connection without an answer.
    if (::setuid(65534) != 0) {
      _exit(2);
    }
    const int fd = connect_any_driver(socket);  // without the client's own check
    uint16_t reply = 0;
    _exit(fd < 0 ? 3 : driver_call(fd, std::string("\x62", 1), &reply) ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) {
    GTEST_SKIP() << "cannot take another user id here";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the driver answered another user";
  bool refused = false;
  for (const std::string& note : journal_notes(journal_)) {
    refused |= note == "refused peer pid " + std::to_string(child) + " uid 65534: another user";
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(call(std::string("\x62", 1)), 0x5644);  // still serving its own user
}

TEST_F(Driver, SurvivesPeersThatLeaveInTheMiddleOfACall) {
  struct Case {
    std::string request;
    const char* note;
  };
  const Case cases[] = {{std::string("\x00/HEHLOW", 8), "speak, 7 bytes of its string"},
                        {std::string("\x00", 1), "speak, 0 bytes of its string"},
                        {std::string("\x02", 1), "set rate, no byte of its value"},
                        {std::string("\x01\x10", 2), "set pitch, 1 byte of its value"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const int fd = connect_driver();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(c.request.size()));
    ::close(fd);
    EXPECT_EQ(call(std::string("\x62", 1)), 0x5644);  // the next peer is served
    // The driver may read the bytes and the end of the connection in separate rounds.
    EXPECT_TRUE(wait_for_note(journal_, std::string("(") + c.note + "): the call is dropped"))
        << read_text(journal_);
  }
  release();
  EXPECT_TRUE(wait_for_driver_end(pid_));
  EXPECT_EQ(wav_seconds(wav_), 0.0);  // a string without its '$' is never spoken
}

TEST_F(Driver, SkipsBytesThatAreNoPhonemeCodes) {
  const std::string garbage[] = {std::string("\x00\x01\x02\xFF\x80~#%&123XXX$", 17),
                                 std::string("\x00", 1) + std::string(6000, 'X') + "$",
                                 std::string("\x00", 1) + std::string(300, '\0') + "$"};
  for (const std::string& request : garbage) {
    EXPECT_EQ(call(request), 0);
  }
  EXPECT_EQ(call(std::string("\x62", 1)), 0x5644);
  release();
  EXPECT_TRUE(wait_for_driver_end(pid_));
  EXPECT_EQ(wav_seconds(wav_), 0.0);  // nothing in them was speech
  const Strings calls = journal_calls(journal_);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_NE(calls[1].find("(string cut at 4096 bytes)"), std::string::npos);
}

// Many times the queue's capacity sent without waiting for the answers, which are read
// late: each speak is answered once queued, so none is dropped, and all arrive in order.
TEST_F(Driver, AFullQueueHoldsTheHostBackAndDropsNothing) {
  const int fd = connect_driver();
  ASSERT_GE(fd, 0);
  constexpr int kStrings = 3000;
  // A short sound and a long tail of digits, which say nothing: the bytes fill the
  // queue many times over while the WAV stays small.
  auto request = [](int i) {
    return std::string(1, '\0') + "AA " + std::to_string(100000 + i) + std::string(50, '9') + "$";
  };
  bool sent = true;
  std::thread sender([&] {
    for (int i = 0; i < kStrings && sent; ++i) {
      const std::string bytes = request(i);
      sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
             static_cast<ssize_t>(bytes.size());
    }
  });
  // The answers are read late: meanwhile the driver holds what the socket cannot take.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int answers = 0;
  for (bool going = true; going && answers < kStrings;) {
    uint8_t reply[2];
    size_t got = 0;
    while (going && got < 2) {
      const ssize_t n = ::recv(fd, reply + got, 2 - got, 0);
      going = n > 0;
      got += going ? static_cast<size_t>(n) : 0;
    }
    answers += going && reply[0] == 0 && reply[1] == 0 ? 1 : 0;
  }
  ::shutdown(fd, SHUT_RDWR);  // a sender still writing stops
  sender.join();
  ::close(fd);
  EXPECT_TRUE(sent);
  ASSERT_EQ(answers, kStrings) << "the driver stopped answering";
  release();
  EXPECT_TRUE(wait_for_driver_end(pid_));
  const Strings speech = journal_speech(journal_);
  ASSERT_EQ(speech.size(), static_cast<size_t>(kStrings));
  for (int i = 0; i < kStrings; ++i) {
    ASSERT_EQ(speech[static_cast<size_t>(i)], request(i).substr(1)) << i;
  }
  size_t peak = 0;
  for (const std::string& note : journal_notes(journal_)) {
    EXPECT_EQ(note.find("dropped"), std::string::npos) << note;
    if (note.rfind("peak speech queue ", 0) == 0) {
      peak = std::stoul(note.substr(18));
    }
  }
  // Full: no room left for one more of these strings.
  EXPECT_GT(peak + request(0).size() + kItemCost, kQueueLimit)
      << "the queue never filled, so nothing was held back";
}

// Two hosts share a driver; the one that started it releases it first. The name goes
// at once (a new driver may start), but the other host is served until it leaves.
TEST_F(Driver, ReleaseWaitsForTheOtherHosts) {
  const int first = connect_driver();
  const int second = connect_driver();
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  uint16_t reply = 0xEEEE;
  ASSERT_TRUE(driver_call(second, std::string("\x62", 1), &reply));
  ASSERT_TRUE(driver_call(first, std::string("\x63", 1), &reply));
  EXPECT_EQ(reply, 0);
  ::close(first);
  EXPECT_FALSE(driver_listening()) << "the name is given up at release";
  ASSERT_TRUE(driver_call(second, std::string("\x00/HEHLOW$", 9), &reply))
      << "the other host is no longer served";
  EXPECT_EQ(reply, 0);
  ScratchDir other;
  const RunResult next =
      run_program({VOICE_EXE, "/Q", "/W", other.file("next.wav"), "/J", other.file("next.txt")});
  EXPECT_EQ(next.exit_code, 0) << "a new driver takes the name: " << next.err;
  ::close(second);
  EXPECT_TRUE(wait_for_driver_end(pid_)) << "the driver stays after its last host left";
  EXPECT_EQ(journal_speech(journal_), Strings{"/HEHLOW$"});
  EXPECT_GT(wav_seconds(wav_), 0.2);
  const int fd = connect_driver();
  EXPECT_TRUE(fd >= 0 && driver_call(fd, std::string("\x63", 1), &reply));
  ::close(fd);
  EXPECT_TRUE(wait_for_driver_end(journal_driver_pid(other.file("next.txt"))));
}

// A driver whose open files allow few connections serves that many and tells the
// next one it is busy (refused as such, not just closed); once one leaves, a new one
// is served.
TEST(DriverLimit, TheConnectionPastTheLimitIsToldBusy) {
  ASSERT_FALSE(driver_listening()) << "a voice driver is already resident";
  ScratchDir scratch;
  const std::string journal = scratch.file("journal.txt");
  constexpr rlim_t kFiles = 48;  // 32 are kept back: 16 connections
  constexpr size_t kServed = 16;
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit files{kFiles, kFiles};
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0) {
      _exit(126);
    }
    ::execl(VOICE_EXE, VOICE_EXE, "/Q", "/W", scratch.file("s.wav").c_str(), "/J", journal.c_str(),
            static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const pid_t driver = journal_driver_pid(journal);
  std::vector<int> served;
  for (size_t i = 0; i < kServed; ++i) {
    const int fd = connect_driver();
    uint16_t reply = 0;
    ASSERT_TRUE(fd >= 0 && driver_call(fd, std::string("\x62", 1), &reply)) << i;
    EXPECT_EQ(reply, kVoiceIdentification);
    served.push_back(fd);
  }
  const int past = connect_driver();
  ASSERT_GE(past, 0);
  // The word comes unasked, and the connection is closed after it.
  std::array<uint8_t, kVoiceReplySize> word{};
  ASSERT_EQ(::recv(past, word.data(), word.size(), MSG_WAITALL), 2);
  EXPECT_EQ(decode_voice_word(word), kVoiceBusy);
  char byte = 0;
  EXPECT_EQ(::recv(past, &byte, 1, 0), 0) << "the busy connection is closed";
  uint16_t reply = 0;
  ::close(past);
  ::close(served.back());
  served.pop_back();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int next = connect_driver();
  EXPECT_TRUE(next >= 0 && driver_call(next, std::string("\x62", 1), &reply));
  EXPECT_EQ(reply, kVoiceIdentification);
  EXPECT_TRUE(driver_call(next, std::string("\x63", 1), &reply));
  ::close(next);
  for (const int fd : served) {
    ::close(fd);
  }
  EXPECT_TRUE(wait_for_driver_end(driver));
  int refused = 0;
  for (const std::string& note : journal_notes(journal)) {
    refused += note.find("busy with 16 connections, the most it serves") != std::string::npos;
  }
  EXPECT_EQ(refused, 1);
}

TEST_F(Driver, ASecondDriverGivesWay) {
  ScratchDir other;
  const RunResult second = run_program({VOICE_EXE, "/Q", "/W", other.file("x.wav")});
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_NE(second.err.find("another voice driver already listens on " + driver_socket()),
            std::string::npos)
      << second.err;
  EXPECT_EQ(read_text(other.file("x.wav")), "");  // it did not touch its file
  EXPECT_EQ(call(std::string("\x62", 1)), 0x5644);
}

TEST(DriverForeground, JournalsEveryCallOnStandardOutput) {
  ScratchDir scratch;
  const std::string out = scratch.file("out.txt");
  const pid_t child = ::fork();
  if (child == 0) {
    FILE* redirected = std::freopen(out.c_str(), "w", stdout);
    (void)redirected;
    ::execl(VOICE_EXE, VOICE_EXE, "/F", "/W", scratch.file("f.wav").c_str(),
            static_cast<char*>(nullptr));
    _exit(127);
  }
  int fd = -1;
  for (int tries = 0; tries < 500 && fd < 0; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    fd = connect_driver();
  }
  ASSERT_GE(fd, 0) << "the foreground driver never listened";
  uint16_t reply = 0;
  EXPECT_TRUE(driver_call(fd,
                          std::string("\x00"
                                      "AA$",
                                      4),
                          &reply));
  EXPECT_TRUE(driver_call(fd, std::string("\x63", 1), &reply));
  ::close(fd);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(journal_calls(out), (Strings{"speak \"AA$\" -> 0x0000", "release -> 0x0000"}));
}

}  // namespace

namespace {

// The settings of the driver's start, each refused when it cannot be, and its voices.
TEST(DriverSettings, AreCheckedAtTheStartAndTheVoicesListed) {
  ScratchDir scratch;
  struct Case {
    const char* name;
    Strings environment;
    int exit_code;
    const char* message;
  };
  const Case cases[] = {
      {"amplitude too large",
       {"ZEDERA_VOICE_AMPLITUDE=201"},
       2,
       "VOICE.EXE: ZEDERA_VOICE_AMPLITUDE must be a number from 0 to 200, not \"201\"\n"},
      {"word gap not a number",
       {"ZEDERA_VOICE_WORD_GAP=-1"},
       2,
       "VOICE.EXE: ZEDERA_VOICE_WORD_GAP must be a number from 0 to 1000, not \"-1\"\n"},
      {"unknown voice",
       {"ZEDERA_VOICE_VOICE=xx-nowhere"},
       1,
       "VOICE.EXE: espeak-ng has no voice xx-nowhere (VOICE.EXE --voices lists them)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run =
        run_program({VOICE_EXE, "/F", "/W", scratch.file("x.wav")}, c.environment);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.err, c.message);
  }
  const RunResult all = run_program({VOICE_EXE, "--voices"});
  EXPECT_EQ(all.exit_code, 0);
  EXPECT_NE(all.out.find("\nen-us English"), std::string::npos) << all.out;
  const RunResult english = run_program({VOICE_EXE, "--voices=en-gb"});
  EXPECT_EQ(english.out.rfind("en-gb English", 0), 0u) << english.out;
  EXPECT_EQ(english.out.find("\nen-us"), std::string::npos) << english.out;
  const RunResult none = run_program({VOICE_EXE, "--voices=zz"});
  EXPECT_EQ(none.exit_code, 0);
  EXPECT_EQ(none.out, "");
}

}  // namespace
