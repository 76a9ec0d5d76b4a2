// Tests of the driver link with a recording driver: finding, identifying and starting
// the driver, the start block, release, settings and the closed flag.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "zedera/talk.h"
#include "zedera/test_recording_host.h"

namespace {

using Calls = std::vector<std::string>;

// The expanded default path for the current directory.
std::string default_path() {
  char cwd[256];
  EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The form expected from FNAME_EXPAND: drive, absolute folder and name, with backslashes. For
  // the folder /tmp this gives C:\tmp\VOICE.EXE.
  std::string path = std::string("C:") + cwd + "/VOICE.EXE";
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

class Link : public ::testing::Test {
 protected:
  // A short current directory, so the expanded default path fits however deep the
  // build folder lies.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path("/tmp");
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  std::filesystem::path previous_;
  TalkSetup setup_;
  // Must stay declared after setup_: members are initialised in declaration order, and this one
  // refers to a part of setup_.
  RecordingHost& host_ = setup_.host;
};

TEST_F(Link, ResidentDriverIsIdentifiedAndNotReleased) {
  ASSERT_TRUE(OPEN_TALK());
  EXPECT_FALSE(talk_closed());
  CLOSE_TALK();
  EXPECT_TRUE(talk_closed());
  EXPECT_EQ(host_.calls, Calls{"identify"});
}

TEST_F(Link, StartsTheProgramOnceWithQAndReleasesItOnce) {
  host_.resident = false;
  host_.exec_installs = true;
  ASSERT_TRUE(OPEN_TALK());
  const std::string path = default_path();
  // The hex digits are the command tail: length 02, then 2F for the slash, 51 for Q and the
  // closing 0D. Identify comes last because FIND_VOICE looks at the interrupt again after a
  // successful start.
  EXPECT_EQ(host_.calls, (Calls{"exec " + path + " 022F510D", "env 0 no fcb", "identify"}));
  EXPECT_EQ(std::string(driver_path().data()), path);
  host_.calls.clear();
  CLOSE_TALK();
  CLOSE_TALK();
  EXPECT_EQ(host_.calls, Calls{"release"});
}

TEST_F(Link, FailedStartFailsAndIsTriedAgainNextTime) {
  host_.resident = false;
  host_.exec_error = 2;
  EXPECT_FALSE(OPEN_TALK());
  // A failed EXEC clears the started mark. Were it left set, this second call would take the
  // program as already run and give up without a new start.
  EXPECT_FALSE(OPEN_TALK());
  EXPECT_TRUE(talk_closed());
  ASSERT_EQ(host_.calls.size(), 4u);
  EXPECT_EQ(host_.calls[0].substr(0, 5), "exec ");
  EXPECT_EQ(host_.calls[2], host_.calls[0]);
  host_.calls.clear();
  CLOSE_TALK();
  EXPECT_TRUE(host_.calls.empty());  // nothing to release
}

TEST_F(Link, ProgramThatLeavesNoDriverFailsAfterOneStart) {
  host_.resident = false;
  EXPECT_FALSE(OPEN_TALK());
  ASSERT_EQ(host_.calls.size(), 2u);  // exec and its block, no second start
  // With a driver now present, the empty call list below shows that the cleared mark, not a
  // missing driver, prevents the release.
  host_.resident = true;
  host_.calls.clear();
  CLOSE_TALK();
  EXPECT_TRUE(host_.calls.empty());  // the mark was cleared
}

TEST_F(Link, WrongIdentificationFailsWithoutStarting) {
  host_.identification = 0x1234;
  EXPECT_FALSE(OPEN_TALK());
  EXPECT_EQ(host_.calls, Calls{"identify"});
}

TEST_F(Link, StartedProgramAnsweringWronglyIsStillReleased) {
  host_.resident = false;
  host_.exec_installs = true;
  host_.identification = 0x1234;
  // The mark is set before EXEC and a wrong answer leaves it set. CLOSE_TALK tests that mark
  // rather than the closed flag, so it releases the driver although the module never opened.
  EXPECT_FALSE(OPEN_TALK());
  host_.calls.clear();
  CLOSE_TALK();
  EXPECT_EQ(host_.calls, Calls{"release"});
}

TEST_F(Link, FailedOpenOfAnOpenModuleKeepsItOpen) {
  ASSERT_TRUE(OPEN_TALK());
  host_.identification = 0x1234;
  EXPECT_FALSE(OPEN_TALK());
  EXPECT_FALSE(talk_closed());
  host_.calls.clear();
  // Settings depend on the closed flag alone, so the rate still reaches a driver that has just
  // failed to identify itself.
  SET_VRATE(3);
  EXPECT_EQ(host_.calls, Calls{"rate 3"});
}

TEST_F(Link, SettingsOnlyWhileOpen) {
  SET_VRATE(5);
  SET_VPITCH(6);
  EXPECT_TRUE(host_.calls.empty());
  ASSERT_TRUE(OPEN_TALK());
  SET_VRATE(0xFFFF);
  SET_VPITCH(7);
  CLOSE_TALK();
  SET_VRATE(8);
  EXPECT_EQ(host_.calls, (Calls{"identify", "rate 65535", "pitch 7"}));
}

TEST_F(Link, DriverNameHoldsAtMost81Characters) {
  std::string name(100, 'N');
  // Varying letters make a shifted or misplaced copy visible, which a run of equal characters
  // would hide.
  for (size_t i = 0; i < name.size(); ++i) name[i] = static_cast<char>('A' + i % 26);
  SET_VNAME(name.c_str());
  EXPECT_EQ(std::string(driver_path().data()), name.substr(0, 81));
  SET_VNAME("SHORT.EXE");  // its NUL is copied: nothing of the long name is left
  EXPECT_EQ(std::string(driver_path().data()), "SHORT.EXE");
  host_.resident = false;
  EXPECT_FALSE(OPEN_TALK());
  EXPECT_EQ(host_.calls[0], "exec SHORT.EXE 022F510D");
  // Only the first byte becomes NUL, which is enough for FIND_VOICE to expand the default name.
  // Each failed open records two calls, so the second exec is at index 2.
  SET_VNAME("");  // the next start uses VOICE.EXE again
  EXPECT_FALSE(OPEN_TALK());
  EXPECT_EQ(host_.calls[2], "exec " + default_path() + " 022F510D");
}

TEST_F(Link, DefaultPathIsExpandedAtTheFirstStartOnly) {
  char first[] = "/tmp/zedera_link_XXXXXX";
  char second[] = "/tmp/zedera_link_XXXXXX";
  ASSERT_NE(mkdtemp(first), nullptr);
  ASSERT_NE(mkdtemp(second), nullptr);
  char cwd[256];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  host_.resident = false;
  ASSERT_EQ(chdir(first), 0);
  const std::string expanded = default_path();
  EXPECT_FALSE(OPEN_TALK());
  ASSERT_EQ(chdir(second), 0);
  // The first start stored the expanded path in the driver path buffer. This one finds it
  // non-empty and uses it unchanged, so it still names the first folder.
  EXPECT_FALSE(OPEN_TALK());
  ASSERT_EQ(chdir(cwd), 0);
  rmdir(first);
  rmdir(second);
  ASSERT_EQ(host_.calls.size(), 4u);
  EXPECT_EQ(host_.calls[0], "exec " + expanded + " 022F510D");
  EXPECT_EQ(host_.calls[2], host_.calls[0]);
}

}  // namespace
