// Tests of the built zedera.so, loaded with dlopen and called through its entry
// table, against a test driver on the real driver socket: in a thread of this test
// (a resident driver) or started by the module as its driver program.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "library/host_posix.h"
#include "zedera/test_translation_cases.h"
#include "zedera/test_voice_server.h"
#include "zedera/zedera.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr uint16_t kUnwritten = 0x5555;  // a result word before the call

// A private copy of zedera.so, so that each test starts from the module's load state.
class LoadedModule {
 public:
  explicit LoadedModule(const fs::path& folder) {
    static int copies = 0;
    const fs::path copy = folder / ("zedera-" + std::to_string(++copies) + ".so");
    fs::copy_file(ZEDERA_MODULE_PATH, copy);
    handle_ = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle_, nullptr) << dlerror();
    if (handle_ != nullptr) {
      table_ = static_cast<const ZederaEntry*>(dlsym(handle_, "zedera_entry_table"));
    }
    EXPECT_NE(table_, nullptr);
  }
  ~LoadedModule() {
    if (table_ != nullptr) close_talk();
    if (handle_ != nullptr) dlclose(handle_);
  }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  bool loaded() const { return table_ != nullptr; }
  void talk(const char* text) { slot(ZederaSlot::TALK, const_cast<char*>(text)); }
  void phonetic(const char* phonemes) { slot(ZederaSlot::PHONETIC, const_cast<char*>(phonemes)); }
  uint16_t open_talk() {
    uint16_t result = kUnwritten;
    slot(ZederaSlot::OPEN_TALK, &result);
    return result;
  }
  void close_talk() { slot(ZederaSlot::CLOSE_TALK, nullptr); }
  uint16_t load_exception(const std::string& name) {
    uint16_t result = kUnwritten;
    slot(ZederaSlot::LOAD_EXCEPTION, &result, const_cast<char*>(name.c_str()));
    return result;
  }
  void set_rate(uint16_t rate) { slot(ZederaSlot::SET_VRATE, &rate); }
  void set_pitch(uint16_t pitch) { slot(ZederaSlot::SET_VPITCH, &pitch); }
  void set_name(const std::string& name) {
    slot(ZederaSlot::SET_VNAME, const_cast<char*>(name.c_str()));
  }

 private:
  void slot(ZederaSlot which, void* first, void* second = nullptr) {
    table_[static_cast<int>(which)](first, second);
  }
  void* handle_ = nullptr;
  const ZederaEntry* table_ = nullptr;
};

bool driver_socket_answers() {
  const int fd = connect_voice_socket(TestVoiceServer::default_path().c_str());
  if (fd >= 0) {
    const uint8_t release = 0x63;  // ends a test driver program left behind
    static_cast<void>(send(fd, &release, 1, MSG_NOSIGNAL));
    uint8_t reply[2];
    static_cast<void>(recv(fd, reply, 2, 0));
    close(fd);
  }
  return fd >= 0;
}

class Module : public ::testing::Test {
 protected:
  Module() {
    char folder[] = "/tmp/zedera_mod_XXXXXX";
    EXPECT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    journal_ = (folder_ / "journal").string();
    setenv("ZEDERA_TEST_JOURNAL", journal_.c_str(), 1);
    // A voice socket of this test's own: tests run side by side.
    setenv("ZEDERA_VOICE_SOCKET", (folder_ / "voice.sock").c_str(), 1);
    previous_directory_ = fs::current_path();
    fs::current_path(folder_);
    module_ = std::make_unique<LoadedModule>(folder_);
  }
  ~Module() override {
    module_.reset();
    server_.reset();
    // A test driver program that a failed test left running would hold the socket.
    for (int i = 0; i < 50 && driver_socket_answers(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fs::current_path(previous_directory_);
    unsetenv("ZEDERA_TEST_JOURNAL");
    unsetenv("ZEDERA_VOICE_SOCKET");
    // A test driver program that has given its name up may still write its last line.
    std::error_code busy;
    for (int i = 0; i < 50 && (fs::remove_all(folder_, busy), busy); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // A resident driver in a thread of this test.
  TestVoiceServer& resident_driver(uint16_t identification = 0x5644) {
    TestVoiceServer::Options options;
    options.identification = identification;
    server_ = std::make_unique<TestVoiceServer>(options);
    EXPECT_TRUE(server_->start()) << server_->error();
    return *server_;
  }

  // Puts a test driver program into a folder as VOICE.EXE.
  static fs::path install_program(const fs::path& folder, const char* program) {
    fs::create_directories(folder);
    const fs::path target = folder / "VOICE.EXE";
    fs::copy_file(program, target, fs::copy_options::overwrite_existing);
    fs::permissions(target, fs::perms::owner_all);
    return target;
  }

  Lines journal() const { return read_journal(journal_); }

  // Waits until the journal's last line is the given one (a program ends on its own time).
  Lines journal_ending_with(const std::string& last) const {
    for (int i = 0; i < 250; ++i) {
      Lines lines = journal();
      if (!lines.empty() && lines.back() == last) return lines;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return journal();
  }

  // What the resident driver was asked for while running the action.
  template <typename Action>
  Lines spoken_for(Action action) {
    server_->clear();
    action();
    return server_->spoken();
  }

  std::string write_file(const std::string& name, const std::string& contents) const {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
  }

  fs::path folder_;
  std::string journal_;
  fs::path previous_directory_;
  std::unique_ptr<TestVoiceServer> server_;
  std::unique_ptr<LoadedModule> module_;
};

TEST(Exports, OnlyTheEntryTableAndTheEightEntries) {
  void* handle = dlopen(ZEDERA_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  const auto* table = static_cast<const ZederaEntry*>(dlsym(handle, "zedera_entry_table"));
  ASSERT_NE(table, nullptr);
  const char* names[] = {"FAR_TALK",           "FAR_PHONETIC",  "FAR_OPEN_TALK",  "FAR_CLOSE_TALK",
                         "FAR_LOAD_EXCEPTION", "FAR_SET_VRATE", "FAR_SET_VPITCH", "FAR_SET_VNAME"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    EXPECT_NE(dlsym(handle, name), nullptr);
  }
  for (int slot = 0; slot < kZederaEntryCount; ++slot) EXPECT_NE(table[slot], nullptr);
  // Nothing of TALK, ZEDERA's helpers or the runtime library is visible; no main.
  for (const char* hidden : {"_Z4TALKh", "_Z9OPEN_TALKv", "_Z4hostv", "_Z12FNAME_EXPANDPKcPc",
                             "main", "_start", "talk_closed"}) {
    SCOPED_TRACE(hidden);
    EXPECT_EQ(dlsym(handle, hidden), nullptr);
  }
  dlclose(handle);
}

TEST_F(Module, TranslationExamples) {
  TestVoiceServer& driver = resident_driver();
  ASSERT_EQ(module_->open_talk(), 0);
  const std::string dictionary = write_file("TEST.EXC", kTestDictionaryFile);
  const std::string empty = write_file("EMPTY.EXC", "");
  for (const TranslationCase& c : translation_cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(module_->load_exception(c.with_dictionary ? dictionary : empty), 0);
    EXPECT_EQ(spoken_for([&] { module_->talk(c.text.c_str()); }), c.spoken);
  }
  EXPECT_EQ(driver.calls().size(), driver.spoken().size());  // speak calls only
}

TEST_F(Module, TalkTakesAtMost80Characters) {
  resident_driver();
  ASSERT_EQ(module_->open_talk(), 0);
  const std::string hundred = std::string(79, 'W') + "X" + std::string(20, 'B');
  EXPECT_EQ(spoken_for([&] { module_->talk(hundred.c_str()); }),
            Lines{std::string(79, 'W') + "KS"});
  EXPECT_EQ(spoken_for([&] { module_->talk(std::string(128, 'W').c_str()); }),
            Lines{std::string(80, 'W')});
  EXPECT_EQ(spoken_for([&] { module_->talk(""); }), Lines{});
  EXPECT_TRUE(server_->calls().empty());
}

TEST_F(Module, PhoneticStringsPassStraightThrough) {
  resident_driver();
  // 80 codes, then a byte the module must put back, then more text.
  std::string eighty(80, 'A');
  for (size_t i = 0; i < eighty.size(); ++i) eighty[i] = static_cast<char>('A' + i % 26);
  std::string buffer = eighty + "Z MORE";
  const std::string before = buffer;
  module_->phonetic(buffer.data());  // closed: nothing
  EXPECT_TRUE(server_->calls().empty());
  ASSERT_EQ(module_->open_talk(), 0);
  EXPECT_EQ(spoken_for([&] { module_->phonetic(buffer.data()); }), Lines{eighty});
  EXPECT_EQ(buffer, before);

  std::string dollar = "MEYK$DHAX";
  EXPECT_EQ(spoken_for([&] { module_->phonetic(dollar.data()); }), Lines{"MEYK"});
  EXPECT_EQ(dollar, "MEYK$DHAX");
  std::string short_text = "/HEHLOW";
  EXPECT_EQ(spoken_for([&] { module_->phonetic(short_text.data()); }), Lines{"/HEHLOW"});
  EXPECT_EQ(std::strlen(short_text.c_str()), 7u);  // its NUL is back
}

// The host's string is only read: a string on a read-only page, ending exactly at the
// page's end or running past 80 codes, gives the driver the same bytes as a writable one.
TEST_F(Module, PhoneticStringsMayBeReadOnly) {
  resident_driver();
  ASSERT_EQ(module_->open_talk(), 0);
  const long page_size = sysconf(_SC_PAGESIZE);
  const auto page = static_cast<size_t>(page_size);
  void* area = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(area, MAP_FAILED);
  char* bytes = static_cast<char*>(area);
  const std::string eighty(80, 'B');
  const std::string near_end = "/HEHLOW";
  std::memcpy(bytes, (eighty + "EXTRA").c_str(), 86);
  std::memcpy(bytes + page - near_end.size() - 1, near_end.c_str(), near_end.size() + 1);
  ASSERT_EQ(mprotect(area, page, PROT_READ), 0);
  EXPECT_EQ(spoken_for([&] { module_->phonetic(bytes); }), Lines{eighty});
  EXPECT_EQ(spoken_for([&] { module_->phonetic(bytes + page - near_end.size() - 1); }),
            Lines{near_end});
  munmap(area, page);
}

TEST_F(Module, ResidentDriverIsNeitherStartedNorReleased) {
  install_program(folder_, TEST_VOICE_INSTALL_PATH);
  TestVoiceServer& driver = resident_driver();
  ASSERT_EQ(module_->open_talk(), 0);
  module_->close_talk();
  module_->close_talk();
  EXPECT_EQ(driver.calls(), Lines{"identify"});
  EXPECT_TRUE(journal().empty());  // VOICE.EXE was never started
}

TEST_F(Module, StartsAnInstallingProgramOnceAndReleasesItOnce) {
  const fs::path program = install_program(folder_, TEST_VOICE_INSTALL_PATH);
  ASSERT_EQ(module_->open_talk(), 0);
  module_->talk("MAKE");
  EXPECT_EQ(journal(), (Lines{"start /Q (" + program.string() + ")", "identify", "speak MEYK"}));
  module_->close_talk();
  EXPECT_EQ(journal_ending_with("ended"), (Lines{"start /Q (" + program.string() + ")", "identify",
                                                 "speak MEYK", "release", "ended"}));
  module_->close_talk();
  EXPECT_EQ(journal().size(), 5u);
  EXPECT_FALSE(driver_socket_answers());  // the driver is gone
}

// Each close releases the driver the module started; an open right after it must not
// take that ending driver for resident, but start a new one, every time.
TEST_F(Module, ReopenRightAfterCloseStartsANewDriverEveryTime) {
  install_program(folder_, TEST_VOICE_INSTALL_PATH);
  constexpr int kRounds = 20;
  int opened = 0;
  for (int i = 0; i < kRounds; ++i) {
    const uint16_t result = module_->open_talk();
    opened += result == 0;
    module_->close_talk();
  }
  EXPECT_EQ(opened, kRounds);
  int starts = 0;
  for (const std::string& line : journal_ending_with("ended")) {
    starts += line.rfind("start /Q", 0) == 0;
  }
  EXPECT_EQ(starts, kRounds);
}

TEST_F(Module, MissingProgramFailsAndIsTriedAgainOnTheNextOpen) {
  EXPECT_EQ(module_->open_talk(), 0xFFFF);
  EXPECT_EQ(module_->open_talk(), 0xFFFF);
  const fs::path program = install_program(folder_, TEST_VOICE_INSTALL_PATH);
  ASSERT_EQ(module_->open_talk(), 0);
  EXPECT_EQ(journal(), (Lines{"start /Q (" + program.string() + ")", "identify"}));
}

TEST_F(Module, ProgramThatLeavesNoDriverFailsAfterOneStart) {
  const fs::path program = install_program(folder_, TEST_VOICE_NONE_PATH);
  const std::string start = "start /Q (" + program.string() + ")";
  EXPECT_EQ(module_->open_talk(), 0xFFFF);
  EXPECT_EQ(journal(), Lines{start});
  EXPECT_EQ(module_->open_talk(), 0xFFFF);
  EXPECT_EQ(journal(), (Lines{start, start}));
}

TEST_F(Module, WrongIdentificationFailsWithoutStartingAnything) {
  install_program(folder_, TEST_VOICE_INSTALL_PATH);
  TestVoiceServer& driver = resident_driver(0x1234);
  EXPECT_EQ(module_->open_talk(), 0xFFFF);
  module_->talk("MAKE");  // still closed
  module_->close_talk();
  EXPECT_EQ(driver.calls(), Lines{"identify"});
  EXPECT_TRUE(journal().empty());
}

TEST_F(Module, StartedProgramWithTheWrongIdentificationIsReleasedOnClose) {
  const fs::path program = install_program(folder_, TEST_VOICE_WRONG_ID_PATH);
  EXPECT_EQ(module_->open_talk(), 0xFFFF);
  EXPECT_EQ(module_->open_talk(), 0xFFFF);  // resident now: identified, not started again
  module_->close_talk();
  EXPECT_EQ(journal_ending_with("ended"), (Lines{"start /Q (" + program.string() + ")", "identify",
                                                 "identify", "release", "ended"}));
}

TEST_F(Module, RateAndPitchOnlyWhileOpen) {
  TestVoiceServer& driver = resident_driver();
  module_->set_rate(5);
  module_->set_pitch(6);
  ASSERT_EQ(module_->open_talk(), 0);
  module_->set_rate(7);
  module_->set_pitch(0xFFFF);
  module_->close_talk();
  module_->set_rate(9);
  EXPECT_EQ(driver.calls(), (Lines{"identify", "rate 7", "pitch 65535"}));
}

TEST_F(Module, DriverNameOf100CharactersIsCutTo81) {
  // A path of exactly 81 characters to the program, and 19 more that are not.
  const size_t folder_chars = folder_.string().size() + 1;
  const size_t sub_chars = 81 - folder_chars - 1 - std::strlen("VOICE.EXE");
  const fs::path program =
      install_program(folder_ / std::string(sub_chars, 'd'), TEST_VOICE_INSTALL_PATH);
  ASSERT_EQ(program.string().size(), 81u);
  module_->set_name(program.string() + std::string(19, 'X'));
  ASSERT_EQ(module_->open_talk(), 0);
  EXPECT_EQ(journal(), (Lines{"start /Q (" + program.string() + ")", "identify"}));
}

TEST_F(Module, DefaultPathIsExpandedInTheDirectoryOfTheFirstStart) {
  const fs::path first = install_program(folder_ / "first", TEST_VOICE_INSTALL_PATH);
  install_program(folder_ / "second", TEST_VOICE_INSTALL_PATH);
  fs::current_path(folder_ / "first");
  ASSERT_EQ(module_->open_talk(), 0);
  module_->close_talk();
  journal_ending_with("ended");
  fs::current_path(folder_ / "second");
  ASSERT_EQ(module_->open_talk(), 0);
  module_->close_talk();
  const std::string start = "start /Q (" + first.string() + ")";
  EXPECT_EQ(journal_ending_with("ended"),
            (Lines{start, "identify", "release", "ended", start, "identify", "release", "ended"}));
}

TEST_F(Module, OpenAfterCloseEmptiesTheDictionary) {
  resident_driver();
  ASSERT_EQ(module_->open_talk(), 0);
  ASSERT_EQ(module_->load_exception(write_file("TEST.EXC", kTestDictionaryFile)), 0);
  EXPECT_EQ(spoken_for([&] { module_->talk("Hello"); }), Lines{"/HEH LOW "});
  ASSERT_EQ(module_->open_talk(), 0);  // open already: the dictionary stays
  EXPECT_EQ(spoken_for([&] { module_->talk("Hello"); }), Lines{"/HEH LOW "});
  module_->close_talk();
  ASSERT_EQ(module_->open_talk(), 0);
  EXPECT_EQ(spoken_for([&] { module_->talk("Hello"); }), Lines{"/HEHLOW"});
}

TEST_F(Module, LoadExceptionResultWords) {
  resident_driver();
  ASSERT_EQ(module_->open_talk(), 0);
  ASSERT_EQ(module_->load_exception(write_file("TEST.EXC", kTestDictionaryFile)), 0);
  EXPECT_EQ(module_->load_exception((folder_ / "MISSING.EXC").string()), 2);
  EXPECT_EQ(spoken_for([&] { module_->talk("Hello"); }), Lines{"/HEHLOW"});  // emptied
  EXPECT_EQ(module_->load_exception((folder_ / "NO" / "TEST.EXC").string()), 3);
}

}  // namespace
