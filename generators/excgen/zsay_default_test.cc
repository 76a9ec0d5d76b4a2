// zsay speaks with the shipped exception file by default: the copy beside it is loaded
// through FAR_LOAD_EXCEPTION unless -E is given. Runs the real zsay, module and driver
// in a scratch folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "programs/voice/voice_testing.h"

namespace {

using Strings = std::vector<std::string>;

// What the driver started for zsay was asked to speak.
Strings spoken_by_zsay(const ScratchDir& scratch, const std::string& name, Strings args) {
  const std::string journal = scratch.file(name + ".txt");
  Strings argv = {ZSAY_PATH, "--wav", scratch.file(name + ".wav"), "--journal", journal};
  argv.insert(argv.end(), args.begin(), args.end());
  const RunResult run = run_program(argv, {}, "", scratch.path());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(wait_for_driver_end(journal_driver_pid(journal))) << "the driver was not released";
  return journal_speech(journal);
}

TEST(ZsayDefaultExceptions, TheShippedFileIsLoadedUnlessToldOtherwise) {
  // The module holds a driver path of at most 81 characters (zsay refuses more).
  if (std::string(ZSAY_PATH).rfind('/') + std::strlen("/VOICE.EXE") > 81) {
    GTEST_SKIP() << "the build folder is too deep for the module's 81-character driver path";
  }
  ASSERT_FALSE(driver_listening()) << "a voice driver is already resident";
  // The first entry of the shipped file, in the letter case of running text.
  const std::string shipped = read_text(SHIPPED_EXCEPTION_FILE);
  const size_t equals = shipped.find('=');
  const size_t end = shipped.find("\r\n");
  ASSERT_NE(equals, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  std::string word = shipped.substr(0, equals);
  for (size_t i = 1; i < word.size(); ++i) {
    if (word[i] >= 'A' && word[i] <= 'Z') word[i] = static_cast<char>(word[i] + ('a' - 'A'));
  }
  const std::string by_file = shipped.substr(equals + 1, end - equals - 1) + " $";

  ScratchDir scratch;
  EXPECT_EQ(spoken_by_zsay(scratch, "default", {word}), Strings{by_file}) << word;
  const Strings by_rules = spoken_by_zsay(scratch, "none", {"-E", word});
  ASSERT_EQ(by_rules.size(), 1u);
  EXPECT_NE(by_rules[0], by_file);
  // A file of the user's replaces the shipped one.
  write_text(scratch.file("mine.exc"), word + "=WERLD\r\n");
  EXPECT_EQ(spoken_by_zsay(scratch, "mine", {"-e", scratch.file("mine.exc"), word}),
            Strings{"WERLD $"});
}

}  // namespace
