// Tests of zsay: cutting lines into pieces, and whole runs with the real module and
// the real driver writing WAV files and journals in scratch folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "programs/voice/voice_testing.h"
#include "programs/zsay/pieces.h"

namespace {

using Strings = std::vector<std::string>;

// Each case fixes one part of the cutting rule: a piece takes as much as fits the limit, ends just
// after the last blank in that span, and is cut inside a word when the span has no blank. The
// blank stays with the piece before it, so joining the pieces gives the line back.
TEST(Pieces, LinesAreCutAtBlanksWithinTheLimit) {
  struct Case {
    const char* name;
    std::string line;
    size_t limit;
    Strings want;
  };
  // With limit 8, "abc def ghi" gives "abc def " because the blank is the eighth character. In
  // "abc defgh ij" the first eight characters are "abc defg", so the cut falls back to the blank
  // after "abc", and the remaining "defgh ij" is exactly 8. The NUL case passes the length 5
  // explicitly, as a plain literal would end at the NUL.
  const Case cases[] = {
      {"short line whole", "Hello, world.", 80, {"Hello, world."}},
      {"line end removed", "Hello\r\n", 80, {"Hello"}},
      {"empty line, no piece", "", 80, {}},
      {"exactly the limit", "abc def", 7, {"abc def"}},
      {"cut after the last blank that fits", "abc def ghi", 8, {"abc def ", "ghi"}},
      {"blank just past the limit", "abc defgh ij", 8, {"abc ", "defgh ij"}},
      {"word longer than the limit", "abcdefghij kl", 4, {"abcd", "efgh", "ij ", "kl"}},
      {"NUL becomes a blank", std::string("ab\0cd", 5), 80, {"ab cd"}},
      {"blanks only", "      ", 4, {"    ", "  "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cut_pieces(c.line, c.limit), c.want);
  }
}

TEST(Pieces, NoPieceExceedsEightyAndNothingIsLost) {
  std::string line;
  // Ten words of 6 characters with their blank and fifty of 7 make 410 characters, so at 80 a
  // piece there must be at least six pieces.
  for (int i = 0; i < 60; ++i) {
    line += "word" + std::to_string(i) + " ";
  }
  std::string joined;
  // No limit is passed here, so this also pins the default limit of cut_pieces at no more than 80.
  for (const std::string& piece : cut_pieces(line)) {
    EXPECT_LE(piece.size(), 80u);
    joined += piece;
  }
  // The blank after the last word has to survive too: only a line end is taken off, not trailing
  // blanks.
  EXPECT_EQ(joined, line);
}

TEST(ZsayCommandLine, ErrorsBeforeTheModuleIsOpened) {
  // The module holds a driver path of at most 81 characters (zsay refuses more).
  if (std::string(ZSAY_PATH).rfind('/') + std::strlen("/VOICE.EXE") > 81) {
    // The index of the last slash is the length of the folder's name, and "/VOICE.EXE" adds 10. A
    // folder of 71 characters therefore just fits and one of 72 skips the test.
    GTEST_SKIP() << "the build folder is too deep for the module's 81-character driver path";
  }
  struct Case {
    const char* name;
    Strings args;
    int exit_code;
    const char* message;
  };
  // Several values sit one step past their bound: pitch 65536, amplitude 201, and a driver path of
  // one slash plus 81 letters, which is 82 characters. The exit code tells the kinds of failure
  // apart: 1 for the command line, 2 for a module that cannot be loaded, 6 for a text file that
  // cannot be read.
  const Case cases[] = {
      {"rate not a number", {"--rate", "fast", "Hi"}, 1, "the rate must be a number"},
      {"pitch too large", {"--pitch", "65536", "Hi"}, 1, "the pitch must be a number"},
      {"unknown option", {"--loud", "Hi"}, 1, "Try 'zsay --help' for more information.\n"},
      {"amplitude too large", {"-a", "201", "Hi"}, 1, "the amplitude must be a number from 0"},
      {"word gap not a number", {"-g", "long", "Hi"}, 1, "the word gap must be a number"},
      {"voice name with a sign", {"-v", "en;rm", "Hi"}, 1, "no voice is named \"en;rm\""},
      {"ipa with a WAV", {"--ipa", "-w", "x.wav", "Hi"}, 1, "starts no driver"},
      {"driver path the module cannot hold",
       {"--driver", "/" + std::string(81, 'x'), "Hi"},
       1,
       "longer than 81 characters"},
      {"no module",
       {"--module", "/nonexistent/zedera.so", "Hi"},
       2,
       "cannot load the speech module /nonexistent/zedera.so"},
      {"text file and words", {"--file", "/dev/null", "Hi"}, 1, "not both"},
      {"text file missing",
       {"-f", "/nonexistent/text.txt"},
       6,
       "cannot read /nonexistent/text.txt: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // execution needs the program's own path as the first argument, so the case's arguments are
    // appended after it.
    Strings argv = {ZSAY_PATH};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult run = run_program(argv);
    EXPECT_EQ(run.exit_code, c.exit_code);
    // Only a part of the message is searched for, so the rest of its wording can change without
    // touching the table.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A usage error is one line and where to look, never the whole help.
    if (c.exit_code == 1) {
      // Two line ends mean two lines: the message itself and the hint to --help. A printed help
      // text would raise the count.
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
      EXPECT_NE(run.err.find("Try 'zsay --help' for more information.\n"), std::string::npos);
    }
  }
}

TEST(ZsayCommandLine, HelpListsEveryOptionAndVersionsAreShown) {
  const RunResult help = run_program({ZSAY_PATH, "--help"});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* option :
       {"-f, --file",    "--raw",           "-e, --exceptions", "-E, --no-default-exceptions",
        "-r, --rate",    "-p, --pitch",     "-P, --phonetic",   "-x, --phonemes",
        "--stdout",      "-d, --driver",    "-M, --module",     "-w, --wav",
        "-j, --journal", "-h, --help",      "--version",        "Exit codes: 0",
        "-s, --speed",   "-a, --amplitude", "-g, --word-gap",   "-k, --capitals",
        "-v, --voice",   "--voices",        "-q, --quiet",      "--ipa",
        "-m, --ssml",    "--punct",         "-l, --lexicon",    "--no-lexicon"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const RunResult zsay = run_program({ZSAY_PATH, "--version"});
  EXPECT_EQ(zsay.exit_code, 0);
  // rfind with start position 0 can match at index 0 alone, so this checks how the output begins
  // and leaves the version number after it open.
  EXPECT_EQ(zsay.out.rfind("zsay (taviq) ", 0), 0u) << zsay.out;
  const RunResult voice = run_program({VOICE_EXE, "--version"});
  EXPECT_EQ(voice.exit_code, 0);
  EXPECT_EQ(voice.out.rfind("VOICE.EXE (taviq) ", 0), 0u) << voice.out;
  EXPECT_NE(voice.out.find("espeak-ng 1."), std::string::npos) << voice.out;
}

// A zsay run with the real module, whose driver (started through "/Q") writes its
// speech and journal into a scratch folder. Runs in the scratch folder, so the driver
// is found only beside zsay.
class Zsay : public ::testing::Test {
 protected:
  // A skip or a failed assertion in SetUp keeps the test's body from running, so the bodies can
  // rely on a module being there and on no driver being resident at the start.
  void SetUp() override {
    if (!HAVE_ZEDERA) {
      GTEST_SKIP() << "zedera.so is not built";
    }
    // The module holds a driver path of at most 81 characters (zsay refuses more).
    const std::string zsay = ZSAY_PATH;
    if (zsay.substr(0, zsay.rfind('/')).size() + std::strlen("/VOICE.EXE") > 81) {
      GTEST_SKIP() << "the build folder is too deep for the module's 81-character driver path";
    }
    // A driver left over from elsewhere would serve the runs that have no --wav, and it would make
    // the checks after each run that nothing listens any more fail.
    ASSERT_FALSE(driver_listening()) << "a voice driver is already resident";
  }

  // Runs zsay with a driver of its own; the driver must be gone afterwards.
  RunResult say(const std::string& name, Strings args, const std::string& input = "") {
    // The name picks the WAV file and the journal, so runs that are compared within one test need
    // different names. The caller's arguments come last because they may end in the words to be
    // spoken.
    Strings argv = {
        ZSAY_PATH,    "--no-default-exceptions", "--no-lexicon", "--wav", wav(name), "--journal",
        journal(name)};
    argv.insert(argv.end(), args.begin(), args.end());
    // The driver is a process of its own, so zsay's exit does not by itself mean that the driver
    // has finished its files. Callers read the WAV file and the journal right after this method,
    // which is why it waits for the driver's end before it returns.
    const RunResult run = run_program(argv, {}, input, scratch_.path());
    const pid_t pid = journal_driver_pid(journal(name));
    // These checks are EXPECT and not ASSERT because the method returns a value, and a fatal
    // assertion can only be used in a function that returns void.
    EXPECT_GT(pid, 0) << "no driver was started: " << run.err;
    EXPECT_TRUE(wait_for_driver_end(pid)) << "the driver was not released";
    EXPECT_FALSE(driver_listening()) << "the driver's socket is still there";
    return run;
  }

  // The name "hello" gives hello.wav here and hello.txt for the journal, side by side in the
  // scratch folder.
  std::string wav(const std::string& name) const { return scratch_.file(name + ".wav"); }
  std::string journal(const std::string& name) const { return scratch_.file(name + ".txt"); }

  // googletest builds a new fixture object for each test, so no test sees the files of another.
  ScratchDir scratch_;
};

TEST_F(Zsay, HelloWorldIsSpokenAndTheDriverReleased) {
  const RunResult run = say("hello", {"Hello, world."});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The journal keeps one entry for each piece handed to the driver, closed by "$". Words, marks
  // and the blank between words come as entries of their own, so two words with a comma and a full
  // stop make five.
  EXPECT_EQ(journal_speech(journal("hello")), (Strings{"/HEHLOW$", ",$", " $", "WERLD$", ".$"}));
  const Strings calls = journal_calls(journal("hello"));
  ASSERT_FALSE(calls.empty());
  // A journalled call is its name, an arrow and the result word. A run that owns its driver opens
  // with identify and closes with release.
  EXPECT_EQ(calls.front(), "identify -> 0x5644");
  EXPECT_EQ(calls.back(), "release -> 0x0000");

  // Compared with espeak-ng reading the same words as plain English.
  const std::string plain = scratch_.file("plain.wav");
  // This run goes past zsay and the driver altogether and gives a length to measure against, since
  // the right duration depends on the installed espeak-ng.
  const RunResult espeak =
      run_program({"/usr/bin/espeak-ng", "-v", "en-us", "-w", plain, "Hello, world."});
  ASSERT_EQ(espeak.exit_code, 0) << espeak.err;
  const double ours = wav_seconds(wav("hello"));
  const double theirs = wav_seconds(plain);
  std::cout << "Hello, world.: " << ours << " s through zedera and VOICE.EXE, " << theirs
            << " s from espeak-ng's plain text\n";
  RecordProperty("zedera_seconds", std::to_string(ours));
  RecordProperty("espeak_seconds", std::to_string(theirs));
  EXPECT_GT(ours, 0.4);
  EXPECT_LT(ours, 4.0);
  // A factor of two either way is allowed: if the plain text took 1.0 s, anything between 0.5 s
  // and 2.0 s passes. That catches lost words or a wrong rate without depending on exact timing.
  EXPECT_GT(ours, theirs / 2);
  EXPECT_LT(ours, theirs * 2);
}

TEST_F(Zsay, LongerTextMakesALongerFileAndAHigherRateAShorterOne) {
  const std::string text = "The people of the nation once made a quick phone call at night.";
  ASSERT_EQ(say("short", {"Hello, world."}).exit_code, 0);
  ASSERT_EQ(say("long", {text}).exit_code, 0);
  ASSERT_EQ(say("fast", {"--rate", "350", text}).exit_code, 0);
  // The margins of 1.5 and 0.8 keep small differences in pauses from deciding the result.
  EXPECT_GT(wav_seconds(wav("long")), wav_seconds(wav("short")) * 1.5);
  EXPECT_LT(wav_seconds(wav("fast")), wav_seconds(wav("long")) * 0.8);
  const Strings calls = journal_calls(journal("fast"));
  // The size is asserted first because the next line indexes the second entry.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[1], "set rate 350 -> 0x0000");  // right after identify, before any speech
}

TEST_F(Zsay, PitchChangesTheVoice) {
  ASSERT_EQ(say("normal", {"Hello, world."}).exit_code, 0);
  ASSERT_EQ(say("high", {"--pitch", "90", "Hello, world."}).exit_code, 0);
  // Whole files are compared byte for byte, so this shows that the pitch had an effect on the
  // sound, not in which direction.
  EXPECT_NE(read_text(wav("high")), read_text(wav("normal")));
  EXPECT_EQ(journal_calls(journal("high"))[1], "set pitch 90 -> 0x0000");
}

TEST_F(Zsay, StandardInputIsSpokenLineByLineInPiecesAtBlanks) {
  // 30 words on one line: far more than the module speaks of one text.
  std::string line;
  // The line is 150 characters long. At a limit of 80, sixteen words of five characters fill the
  // first piece exactly and the other fourteen make a second piece of 70.
  for (int i = 0; i < 30; ++i) {
    line += "make ";
  }
  // The short lines before and after act as markers: finding them first and last in the journal
  // shows that the lines kept their order around the long one.
  const RunResult run = say("stdin", {}, "the\n" + line + "\nthe\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Strings speech = journal_speech(journal("stdin"));
  int makes = 0;
  for (const std::string& word : speech) {
    // The comparison adds 1 for a match and 0 otherwise. A word broken by a cut would be
    // journalled with other phonemes and leave the count short of 30.
    makes += word == "MEYK$";
  }
  EXPECT_EQ(makes, 30);  // no word lost or split at the cuts
  ASSERT_GE(speech.size(), 3u);
  EXPECT_EQ(speech.front(), "DHAX$");
  EXPECT_EQ(speech.back(), "DHAX$");
}

TEST_F(Zsay, FiguresAreReadAsWordsUnlessRaw) {
  ASSERT_EQ(say("words", {"In 1999, 3rd."}).exit_code, 0);
  // 1999 is read as a year, in three words with blanks between them, and 3rd as an ordinal.
  EXPECT_EQ(journal_speech(journal("words")),
            (Strings{"IHN$", " $", "NAYNEHTIYN$", " $", "NAYNEHTIY$", " $", "NAYN$", ",$", " $",
                     "THIHRD$", ".$"}));
  ASSERT_EQ(say("raw", {"--raw", "In 1999, 3rd."}).exit_code, 0);
  // With --raw the figures reach the module as they are, and it says them digit by digit in a
  // single entry; 3rd becomes the digit followed by its letters.
  EXPECT_EQ(journal_speech(journal("raw")),
            (Strings{"IHN$", " $", "WAHNNIYNNIYNNIYN$", ",$", " $", "THRIYRD$", ".$"}));
}

TEST_F(Zsay, TextIsReadFromAFileLineByLine) {
  // UTF-8 in the file reaches the module as ASCII.
  write_text(scratch_.file("text.txt"), "the caf\xC3\xA9\r\nmake\n");
  const RunResult run = say("file", {"--file", scratch_.file("text.txt")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // There is a blank entry between the two words of the first line but none between the lines,
  // because each line is handed over separately.
  EXPECT_EQ(journal_speech(journal("file")), (Strings{"DHAX$", " $", "KEYF$", "MEYK$"}));
}

TEST_F(Zsay, TheWavGoesToStandardOutput) {
  // The passes must start alike, so each removes its journal at the end. The file out.wav stays
  // and is overwritten by the next pass, which leaves the same two names in the listing.
  for (const char* option : {"--stdout", "-w-"}) {
    SCOPED_TRACE(option);
    // The helper say() cannot be used, since it passes --wav with a file. TMPDIR points into the
    // scratch folder so that any temporary folder left behind would show up in the listing below.
    const RunResult run = run_program(
        {ZSAY_PATH, "-E", "--no-lexicon", option, "--journal", journal("stdout"), "Hello, world."},
        {"TMPDIR=" + scratch_.path()}, "", scratch_.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(wait_for_driver_end(journal_driver_pid(journal("stdout"))));
    // The same speech as a file of -w gives.
    write_text(scratch_.file("out.wav"), run.out);
    ASSERT_EQ(run.out.compare(0, 4, "RIFF"), 0);
    EXPECT_GT(wav_seconds(scratch_.file("out.wav")), 0.4);
    EXPECT_EQ(journal_speech(journal("stdout")), (Strings{"/HEHLOW$", ",$", " $", "WERLD$", ".$"}));
    // Its private folder is gone: the scratch folder holds only the test's files.
    EXPECT_EQ(run_program({"/bin/ls", scratch_.path()}).out, "out.wav\nstdout.txt\n");
    ::unlink(journal("stdout").c_str());
  }
  // This run comes after the loop because its two files would otherwise appear in the folder
  // listing. The out.wav compared with it is the one from the last pass, and the comparison starts
  // after the 44 bytes of header.
  ASSERT_EQ(say("file", {"Hello, world."}).exit_code, 0);
  // The same sound; the stream's header leaves the sizes open.
  EXPECT_EQ(read_text(wav("file")).substr(44), read_text(scratch_.file("out.wav")).substr(44));
  // Two destinations for the same sound contradict each other, and the run ends as a usage error.
  const RunResult both = run_program({ZSAY_PATH, "--stdout", "-w", wav("x"), "Hi"});
  EXPECT_EQ(both.exit_code, 1);
  EXPECT_NE(both.err.find("not both"), std::string::npos) << both.err;
}

TEST_F(Zsay, PhonemeInputGoesStraightToTheDriver) {
  const RunResult run = say("phonetic", {"--phonetic", "/HEHLOW WERLD."});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The text arrives as one entry with its blank and full stop inside, where ordinary text would
  // have been split into words and marks.
  EXPECT_EQ(journal_speech(journal("phonetic")), (Strings{"/HEHLOW WERLD.$"}));
  EXPECT_GT(wav_seconds(wav("phonetic")), 0.4);
}

TEST_F(Zsay, AnExceptionFileIsUsed) {
  // One entry is a bare word and the other has its word in square brackets, so both ways of
  // writing a left side are covered.
  write_text(scratch_.file("my.exc"), "HELLO=/HEH LOW\r\n[WORLD]=WERLD\r\n");
  const RunResult run = say("exceptions", {"-e", scratch_.file("my.exc"), "Hello world"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The blank before "$" shows that an entry of the file was used. The module's own rules also
  // give WERLD for this word, but journal it as "WERLD$" without the blank.
  EXPECT_EQ(journal_speech(journal("exceptions")), (Strings{"/HEH LOW $", " $", "WERLD $"}));
}

TEST_F(Zsay, FailingResultWordsAreReported) {
  struct Case {
    const char* name;
    Strings args;
    int exit_code;
    const char* message;
  };
  // The first path lacks just the file, the second also the folder above it, which must lead to
  // two different DOS errors. The case's name serves as the run's file name too.
  const Case cases[] = {
      {"missing_file",
       {"-e", scratch_.file("none.exc"), "Hi"},
       4,
       "none.exc: File not found (DOS error 2)"},
      {"missing_directory",
       {"-e", scratch_.file("no/such.exc"), "Hi"},
       4,
       "such.exc: Path not found (DOS error 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = say(c.name, c.args);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The module was closed on this path too: the driver it started got its release.
    EXPECT_EQ(journal_calls(journal(c.name)).back(), "release -> 0x0000");
    // The exception file is dealt with before any text, so a failure there leaves the journal
    // without speech.
    EXPECT_TRUE(journal_speech(journal(c.name)).empty());
  }
}

TEST_F(Zsay, WithoutAnAudioDeviceTheDriverSaysSoAndZsayFails) {
  // No sound server and an ALSA without devices, whatever this machine has.
  write_text(scratch_.file("no-devices.conf"), "");
  // An empty ALSA configuration defines no device, and the PulseAudio address names a socket in
  // the scratch folder that nobody has created. Both are needed, since either one could offer
  // sound on its own.
  const Strings no_audio = {"ALSA_CONFIG_PATH=" + scratch_.file("no-devices.conf"),
                            "PULSE_SERVER=unix:" + scratch_.file("no-pulse")};
  // There is no -w here because a driver that writes to a file would not need an audio device. The
  // helper say() would fail as well, since it expects a journal and a started driver.
  const RunResult run = run_program({ZSAY_PATH, "-E", "Hello"}, no_audio, "", scratch_.path());
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_NE(run.err.find("VOICE.EXE: no audio device could be opened"), std::string::npos)
      << run.err;
  // Both programs must speak up in the same error output: the driver with the cause, zsay with
  // what it means for the run.
  EXPECT_NE(run.err.find("zsay: no voice driver could be opened"), std::string::npos) << run.err;
  EXPECT_FALSE(driver_listening());
  // In the foreground the driver says it too, and does not serve.
  const RunResult foreground = run_program({VOICE_EXE, "/F"}, no_audio, "", scratch_.path());
  EXPECT_EQ(foreground.exit_code, 1);
  EXPECT_NE(foreground.err.find("VOICE.EXE: no audio device could be opened"), std::string::npos)
      << foreground.err;
  // A driver that cannot play must not announce that it is listening, as a user would then take it
  // for ready.
  EXPECT_EQ(foreground.out.find("listens"), std::string::npos) << foreground.out;
}

// Joins the given number of copies with nothing between them, so a separator has to be part of the
// text: "make " taken 30 times ends in a blank. Zero copies give an empty string.
std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) {
    all += text;
  }
  return all;
}

// zsay --phonemes: the real module, no driver, the output on standard output.
TEST_F(Zsay, PhonemesArePrintedLineByLineWithoutADriver) {
  write_text(scratch_.file("my.exc"), "ZEDERA=ZEHDEHRAX\r\nHELLO=/HEH LOW\r\n");
  write_text(scratch_.file("text.txt"), "In 1999.\r\n");
  // Whatever this machine has, there is no audio device for these runs.
  write_text(scratch_.file("no-devices.conf"), "");
  // TMPDIR puts zsay's temporary folder inside the scratch folder, where the listing at the end
  // would reveal it. The other two settings take sound away, so a run that tried to open a device
  // would fail.
  const Strings environment = {"TMPDIR=" + scratch_.path(),
                               "ALSA_CONFIG_PATH=" + scratch_.file("no-devices.conf"),
                               "PULSE_SERVER=unix:" + scratch_.file("no-pulse")};
  struct Case {
    const char* name;
    Strings args;
    std::string input;
    std::string want;
  };
  // Words are joined by one blank and marks stand alone between blanks. A short break inside
  // phonemes is printed as "_", so "/HEH LOW" from the exception file becomes "/HEH_LOW" and
  // cannot be mistaken for two words. The line of 30 words is over the limit for one piece, yet
  // must come out as one line without a trace of the cut.
  const Case cases[] = {
      {"words and pauses", {"-x", "Hello, world."}, "", "/HEHLOW , WERLD .\n"},
      {"one line per line, the empty one too",
       {"--phonemes"},
       "the make\n\nthe\n",
       "DHAX MEYK\n\nDHAX\n"},
      {"an exception entry, its short break shown",
       {"-x", "-e", scratch_.file("my.exc"), "Hello zedera"},
       "",
       "/HEH_LOW ZEHDEHRAX\n"},
      {"from a file, normalised",
       {"-x", "-f", scratch_.file("text.txt")},
       "",
       "IHN NAYNEHTIYN NAYNEHTIY NAYN .\n"},
      {"raw", {"-x", "--raw", "In 1999."}, "", "IHN WAHNNIYNNIYNNIYN .\n"},
      {"a line handed over in pieces is still one line",
       {"-x"},
       repeated("make ", 30) + "\n",
       repeated("MEYK ", 29) + "MEYK\n"},
      {"phoneme codes pass through", {"-x", "-P", "/HEHLOW WERLD."}, "", "/HEHLOW_WERLD.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lexicon and the default exceptions are switched off, so the expected phonemes come from
    // the module's rules and the case's own files.
    Strings argv = {ZSAY_PATH, "-E", "--no-lexicon"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult run = run_program(argv, environment, c.input, scratch_.path());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.want);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(driver_listening());
  }
  // The private folder of the socket went with zsay: only the test's files are left.
  const RunResult left = run_program({"/bin/ls", scratch_.path()});
  // The listing is sorted by name and has to match exactly, so one extra file or folder fails the
  // test.
  EXPECT_EQ(left.out, "my.exc\nno-devices.conf\ntext.txt\n");
  // No driver could have been started for it, nor can it redirect one.
  const RunResult with_wav = run_program({ZSAY_PATH, "-x", "-w", scratch_.file("x.wav"), "Hi"});
  EXPECT_EQ(with_wav.exit_code, 1);
  EXPECT_NE(with_wav.err.find("--phonemes starts no driver"), std::string::npos) << with_wav.err;
}

TEST_F(Zsay, NoDriverProgramMeansNoDriver) {
  // The path is well formed but nothing exists there. Unlike a missing module, which ends with 2,
  // this gets as far as looking for a driver and ends with 3.
  const RunResult run = run_program({ZSAY_PATH, "--driver", scratch_.file("VOICE.EXE"), "Hello"},
                                    {}, "", scratch_.path());
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_NE(run.err.find("no voice driver could be opened"), std::string::npos) << run.err;
}

TEST_F(Zsay, AnInterruptedRunStillReleasesItsDriver) {
  int input[2];
  // O_CLOEXEC closes both pipe ends when zsay is executed, while the copy that dup2 puts on
  // descriptor 0 stays open. Without it zsay would hold the write end of its own input and could
  // not see the end of it.
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  // Both paths are kept in strings made before the fork, so the pointers given to execl stay valid
  // in the child.
  const std::string wav_path = wav("stopped");
  const std::string journal_path = journal("stopped");
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(input[0], 0);
    if (::chdir(scratch_.path().c_str()) != 0) {
      _exit(127);
    }
    ::execl(ZSAY_PATH, ZSAY_PATH, "-E", "-w", wav_path.c_str(), "-j", journal_path.c_str(),
            static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(input[0]);
  // The write end is left open until zsay has ended. Closing it earlier would end the input, and
  // zsay could then finish normally instead of through the signal.
  ASSERT_EQ(::write(input[1], "make\n", 5), 5);
  bool spoken = false;
  // Polls for up to about five seconds. The signal must not be sent before the word is in the
  // journal, or it could hit zsay while it is still starting its driver.
  for (int tries = 0; tries < 500 && !spoken; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    spoken = journal_speech(journal_path) == Strings{"MEYK$"};
  }
  EXPECT_TRUE(spoken);
  ::kill(child, SIGTERM);  // zsay now waits for its next line
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(input[1]);
  // The status must be a normal exit with code 5. Had the signal simply killed zsay, WIFEXITED
  // would be false and the driver would not have had its release.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5);
  EXPECT_TRUE(wait_for_driver_end(journal_driver_pid(journal_path)));
  EXPECT_EQ(journal_calls(journal_path).back(), "release -> 0x0000");
}

TEST_F(Zsay, AResidentDriverIsUsedAndKept) {
  const std::string journal_path = scratch_.file("resident.txt");
  ASSERT_EQ(run_program({VOICE_EXE, "/Q", "/W", scratch_.file("resident.wav"), "/J", journal_path})
                .exit_code,
            0);
  const pid_t pid = journal_driver_pid(journal_path);
  // Without -w or -j this run has no reason for a driver of its own and talks to the resident one,
  // whose journal is read next.
  const RunResult run =
      run_program({ZSAY_PATH, "-E", "--no-lexicon", "Hello"}, {}, "", scratch_.path());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(journal_speech(journal_path), (Strings{"/HEHLOW$"}));
  EXPECT_TRUE(driver_listening());  // not the module's to release
  // A WAV file comes from a driver of zsay's own, whatever driver is resident.
  const RunResult redirected =
      run_program({ZSAY_PATH, "-E", "--no-lexicon", "-w", wav("redirected"), "-j",
                   journal("redirected"), "Hello"},
                  {}, "", scratch_.path());
  EXPECT_EQ(redirected.exit_code, 0) << redirected.err;
  EXPECT_TRUE(wait_for_driver_end(journal_driver_pid(journal("redirected"))));
  EXPECT_EQ(journal_speech(journal("redirected")), (Strings{"/HEHLOW$"}));
  EXPECT_GT(wav_seconds(wav("redirected")), 0.2);
  // The resident journal still holds the single word of the first run, which proves that the
  // second run's speech went elsewhere.
  EXPECT_EQ(journal_speech(journal_path), (Strings{"/HEHLOW$"})) << "the resident driver got it";
  EXPECT_TRUE(driver_listening());
  const int fd = connect_driver();
  uint16_t reply = 0;
  // This one-byte call makes the resident driver end. It was started by the test, not by a zsay
  // run, so the test has to stop it or the next test's SetUp would find it listening.
  EXPECT_TRUE(driver_call(fd, std::string("\x63", 1), &reply));
  ::close(fd);
  EXPECT_TRUE(wait_for_driver_end(pid));
}

TEST_F(Zsay, NumbersAreDecimal) {
  struct Case {
    const char* rate;
    const char* journalled;
  };
  // "010" must give 10 and not 8, and "08" must be accepted, so a leading zero does not mean
  // octal. A hexadecimal prefix and a plus sign are refused; a null expectation marks these cases.
  for (const Case& c : {Case{"010", "set rate 10 -> 0x0000"}, Case{"08", "set rate 8 -> 0x0000"},
                        Case{"0x10", nullptr}, Case{"+5", nullptr}}) {
    SCOPED_TRACE(c.rate);
    // A refused rate ends the run before any driver is started, so these cases stay away from
    // say(), which insists on one.
    if (c.journalled == nullptr) {
      const RunResult run = run_program({ZSAY_PATH, "-r", c.rate, "Hi"});
      EXPECT_EQ(run.exit_code, 1);
      continue;
    }
    // The rate is part of the name, giving rate010 and rate08, so the two accepted cases do not
    // share a journal.
    const RunResult run = say(std::string("rate") + c.rate, {"-r", c.rate, "Hi"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const Strings calls = journal_calls(journal(std::string("rate") + c.rate));
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1], c.journalled);
  }
}

// zsay reading its text from a pipe, its standard error kept in a file.
class PipedZsay {
 public:
  // The child puts the pipe's read end on standard input and the error file on standard error,
  // then becomes zsay, while the parent keeps the write end. A test then types lines, ends the
  // input or sends a signal, and calls wait() before reading err(). Standard output is left as the
  // test's own.
  PipedZsay(const std::string& folder, const Strings& args) : err_(folder + "/zsay.err") {
    int input[2];
    EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(input[0], 0);
      ::dup2(err, 2);
      if (::chdir(folder.c_str()) != 0) {
        _exit(127);
      }
      // execv wants an array of pointers to non-const characters. The pointers lead into args,
      // which lives until the exec replaces the process, and the null pointer added below marks
      // the array's end.
      std::vector<char*> argv = {const_cast<char*>(ZSAY_PATH)};
      for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
      }
      argv.push_back(nullptr);
      ::execv(ZSAY_PATH, argv.data());
      // Reached when the exec failed. _exit leaves without running the exit handlers and buffers
      // copied from the test process, which would otherwise act a second time.
      _exit(127);
    }
    ::close(input[0]);
    // From here on this object owns the write end and is the one to close it.
    input_ = input[1];
  }
  // Cleans up when an assertion leaves a test early: the input is closed, then a zsay that has not
  // been waited for is killed and reaped. The check on pid_ matters because kill with 0 would
  // signal the test's whole process group, and with -1 every process it may signal.
  ~PipedZsay() {
    end_input();
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // A copy would own the same descriptor and process, so the first destructor to run would close
  // and kill what the other still uses.
  PipedZsay(const PipedZsay&) = delete;
  PipedZsay& operator=(const PipedZsay&) = delete;

  // Needs a zsay that is still running and an input that has not been ended: after end_input() the
  // descriptor is -1 and the write fails. The text must bring its own line end, as zsay reads by
  // lines.
  void type(const std::string& text) {
    EXPECT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Can be called twice, and is: by a test and again by the destructor. Setting the descriptor to
  // -1 keeps the second call from closing a number that has since been given to another file.
  void end_input() {
    if (input_ >= 0) {
      ::close(input_);
      input_ = -1;
    }
  }
  // Must come before wait(), which sets pid_ to 0; a signal sent to 0 would reach the test itself.
  void signal(int number) { ::kill(pid_, number); }
  // The exit code (-1 after a signal) once zsay has ended.
  int wait() {
    // Blocks without a time limit, so the input must have been ended or a signal sent beforehand.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // The process has been reaped and its number may be reused, so it is forgotten here and the
    // destructor leaves it alone.
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Reads the file afresh at each call; the text is complete once wait() has returned.
  std::string err() const { return read_text(err_); }

 private:
  std::string err_;
  pid_t pid_ = 0;
  int input_ = -1;
};

// Waits (five seconds at most) until the journal's speech is the given one.
bool wait_for_speech(const std::string& journal_path, const Strings& speech) {
  // Tries 500 times with 10 ms between, and returns as soon as the speech matches.
  for (int tries = 0; tries < 500; ++tries) {
    // The whole speech has to be equal, in order. Once an entry too many has been journalled no
    // later look can match, and the result is false after the last try.
    if (journal_speech(journal_path) == speech) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(Zsay, ADriverThatGoesMidTextIsReported) {
  PipedZsay zsay(scratch_.path(), {"-E", "--no-lexicon", "-w", wav("lost"), "-j", journal("lost")});
  zsay.type("make\n");
  ASSERT_TRUE(wait_for_speech(journal("lost"), {"MEYK$"}));
  const pid_t driver = journal_driver_pid(journal("lost"));
  ::kill(driver, SIGKILL);
  // Waiting for the process to be gone makes sure that the next lines meet a dead driver and not
  // one that is still ending.
  EXPECT_TRUE(wait_for_driver_end(driver));
  // Two lines are sent so that both halves of the message are tested: "the end" is quoted with its
  // number, and "more" falls under the lines after it.
  zsay.type("the end\nmore\n");
  zsay.end_input();
  EXPECT_EQ(zsay.wait(), 7);
  EXPECT_NE(zsay.err().find("the voice driver went away; not spoken: \"the end\" (line 2) and "
                            "every line after it"),
            std::string::npos)
      << zsay.err();
}

TEST_F(Zsay, AKilledZsayTakesItsDriverAlong) {
  {
    PipedZsay zsay(scratch_.path(), {"-E", "-w", wav("killed"), "-j", journal("killed")});
    zsay.type("make\n");
    ASSERT_TRUE(wait_for_speech(journal("killed"), {"MEYK$"}));
    // SIGKILL cannot be caught, so zsay has no chance to send a release. The driver must notice by
    // itself that its host is gone.
    zsay.signal(SIGKILL);
    EXPECT_EQ(zsay.wait(), -1);
  }
  EXPECT_TRUE(wait_for_driver_end(journal_driver_pid(journal("killed"))))
      << "the driver outlived its host";
  // Checked after the driver's end, when the WAV file has its final length.
  EXPECT_GT(wav_seconds(wav("killed")), 0.2) << "what was queued is written out";
  // A further run shows that the killed one left nothing behind that would keep a new driver from
  // starting.
  const RunResult next = say("next", {"Hello"});
  EXPECT_EQ(next.exit_code, 0) << next.err;
}

// A resident driver for a test: VOICE.EXE writing a WAV file and a journal.
pid_t start_resident(const ScratchDir& scratch, const std::string& name) {
  // With "/Q" the started program returns while its driver stays behind, so run_program comes back
  // and the driver's own process number has to be taken from the journal.
  const RunResult run = run_program(
      {VOICE_EXE, "/Q", "/W", scratch.file(name + ".wav"), "/J", scratch.file(name + ".txt")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The caller must end this driver and wait for it, since the next test's SetUp fails while one
  // is listening.
  return journal_driver_pid(scratch.file(name + ".txt"));
}

TEST_F(Zsay, ASignalEndsAWaitForAStoppedDriverAndSaysSo) {
  const pid_t driver = start_resident(scratch_, "stopped");
  // Given no -w, zsay uses the resident driver, which the test can then stop and continue by its
  // process number.
  PipedZsay zsay(scratch_.path(), {"-E"});
  zsay.type("make\n");
  ASSERT_TRUE(wait_for_speech(scratch_.file("stopped.txt"), {"MEYK$"}));
  ::kill(driver, SIGSTOP);
  // The stopped driver still exists and keeps its connections but cannot reply, so zsay is left
  // waiting for an answer to this line.
  zsay.type("the\n");
  // Gives zsay time to read the line and begin its wait, so that the signal arrives during the
  // wait for the driver and not during the wait for input.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  zsay.signal(SIGTERM);
  // The order matters: zsay has to end before the driver is continued. Otherwise a late answer
  // from the driver, and not the signal, might have ended the wait.
  const int code = zsay.wait();  // the driver is still stopped
  ::kill(driver, SIGCONT);
  EXPECT_EQ(code, 5);
  EXPECT_NE(zsay.err().find("the voice driver does not answer"), std::string::npos) << zsay.err();
  // Once continued, the driver must still answer a new host, which here asks it to end.
  EXPECT_EQ(run_program({ZSAY_PATH, "--release"}).exit_code, 0);
  EXPECT_TRUE(wait_for_driver_end(driver));
}

TEST_F(Zsay, ReleaseEndsTheResidentDriver) {
  const pid_t driver = start_resident(scratch_, "resident");
  const RunResult released = run_program({ZSAY_PATH, "--release"});
  EXPECT_EQ(released.exit_code, 0) << released.err;
  EXPECT_TRUE(wait_for_driver_end(driver));
  // The second call finds nothing to release. It has to say so and end with 3, the code other runs
  // give when no driver can be opened.
  const RunResult none = run_program({ZSAY_PATH, "--release"});
  EXPECT_EQ(none.exit_code, 3);
  EXPECT_NE(none.err.find("no voice driver is resident"), std::string::npos) << none.err;
}

}  // namespace

namespace {

// The lexicon: found beside zsay, given with -l, set aside with --no-lexicon or --raw;
// a damaged one refused.
TEST_F(Zsay, WordsOfTheLexiconAreSaidByItTheRestByTheModule) {
  // This file exists and can be read, so its case must fail on the content, with another message
  // than the missing file gets.
  write_text(scratch_.file("damaged.lex"), "ZSAYLEX1 but nothing more");
  struct Case {
    const char* name;
    Strings args;
    int exit_code;
    std::string out;
    std::string err;
  };
  // "zorgle" is no word of the lexicon and goes to the module's rules, while "the" beside it is
  // still said as usual. A lexicon named with -l that cannot be used ends the run with 4 and
  // prints no phonemes, instead of going on without it.
  const Case cases[] = {
      {"the shipped lexicon", {"-x", "Lead the way, leader."}, 0, "LIYD DHAX WEY , LIYDER .\n", ""},
      {"a word it lacks goes to the rules", {"-x", "the zorgle"}, 0, "DHAX ZOWERGL\n", ""},
      {"acronyms spelled", {"-x", "HTML"}, 0, "EYCH TIY EHM EHL\n", ""},
      {"set aside", {"-x", "--no-lexicon", "Lead on"}, 0, "AWN\n", ""},
      {"raw", {"-x", "--raw", "Lead on"}, 0, "AWN\n", ""},
      {"damaged",
       {"-x", "-l", scratch_.file("damaged.lex"), "Lead on"},
       4,
       "",
       "zsay: the lexicon " + scratch_.file("damaged.lex") +
           " has an index or entry area of the wrong size\n"},
      {"missing",
       {"-x", "-l", scratch_.file("none.lex"), "Lead on"},
       4,
       "",
       "zsay: the lexicon " + scratch_.file("none.lex") + " cannot be read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Unlike most runs above there is no --no-lexicon, so the lexicon beside zsay is in force
    // unless a case turns it off.
    Strings argv = {ZSAY_PATH, "-E"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult run = run_program(argv, {}, "", scratch_.path());
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
  // Spoken, a lexicon word reaches the driver through the phonetic entry as it is.
  Strings argv = {ZSAY_PATH, "-E", "-w", wav("lexicon"), "-j", journal("lexicon"), "Lead zorgle."};
  const RunResult run = run_program(argv, {}, "", scratch_.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // "Lead" comes from the lexicon and has a blank before its "$", while the unknown word comes
  // from the rules without one. The journal thus shows which way each word went.
  EXPECT_EQ(journal_speech(journal("lexicon")), (Strings{"LIYD $", "ZOWERGL$", ".$"}));
}

}  // namespace

namespace {

// The options that need no driver, each in a whole run.
TEST_F(Zsay, OptionsOfTheTextAndThePhonemes) {
  struct Case {
    const char* name;
    Strings args;
    std::string input;
    std::string out;
  };
  // "Hello" gives "/HAXLOW" here, with the lexicon on, where the module's rules alone gave
  // "/HEHLOW". In the SSML read from standard input the line end inside the element does not split
  // the output, and the strong break prints as a full stop. With --punct a comma is named and
  // keeps its pause; with "--punct=;" the comma is just a pause and the semicolon is named.
  const Case cases[] = {
      {"ipa", {"--ipa", "Hello, world."}, "", "h\xC9\x99lo\xCA\x8A , w\xC9\x9Dld .\n"},
      {"ipa of the module's rules", {"--ipa", "--raw", "make"}, "", "me\xC9\xAAk\n"},
      {"quiet alone prints nothing", {"-q", "Hello"}, "", ""},
      {"quiet with phonemes", {"-q", "-x", "Hello"}, "", "/HAXLOW\n"},
      {"SSML tags are never read",
       {"-x", "-m", "<speak><foo bar='baz'>hi</foo><!-- x --></speak>"},
       "",
       "/HAY\n"},
      {"SSML from standard input, read whole",
       {"-x", "--ssml"},
       "<speak>one\n<break strength='strong'/>two</speak>\n",
       "WAHN . TUW\n"},
      {"SSML say-as and sub",
       {"-x", "-m",
        "<speak><say-as interpret-as='characters'>ab</say-as> <say-as "
        "interpret-as='ordinal'>2</say-as> <sub alias='doctor'>Dr.</sub></speak>"},
       "",
       "EY BIY SEHKAXND DAAKTER\n"},
      {"SSML entities",
       {"-x", "-m", "<speak>salt &amp; pepper</speak>"},
       "",
       "SAOLT AEND PEHPER\n"},
      {"punctuation named", {"-x", "--punct", "Hi, you"}, "", "/HAY KAAMAX , YUW\n"},
      {"only the marks given", {"-x", "--punct=;", "a, b; c"}, "", "AX , BIY SEHMAYKAWLAWN SIY\n"},
      {"capitals said", {"-x", "-k", "1", "Hi you"}, "", "KAEPAXTAXL /HAY YUW\n"},
      {"capitals not said with 0", {"-x", "-k", "0", "Hi you"}, "", "/HAY YUW\n"},
      {"the module by its old long name",
       {"-x", "--no-lexicon", "--module", ZEDERA_PATH, "make"},
       "",
       "MEYK\n"},
      {"the module by -M", {"-x", "-M", ZEDERA_PATH, "make"}, "", "MEYK\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Strings argv = {ZSAY_PATH, "-E"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult run =
        run_program(argv, {"TMPDIR=" + scratch_.path()}, c.input, scratch_.path());
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    // All these runs print or stay silent, and none may leave a driver behind.
    EXPECT_FALSE(driver_listening());
  }
  const RunResult voices = run_program({ZSAY_PATH, "--voices=en-us"});
  EXPECT_EQ(voices.exit_code, 0) << voices.err;
  EXPECT_EQ(voices.out.rfind("en-us English", 0), 0u) << voices.out;
  // The leading line end looks for a line that starts with en-gb. Together with the check of the
  // first line it shows that the language after "--voices=" narrows the list.
  EXPECT_EQ(voices.out.find("\nen-gb"), std::string::npos) << voices.out;
}

// The options the driver takes: speed and SSML prosody as its calls, amplitude, word gap
// and voice as settings of a driver of zsay's own.
TEST_F(Zsay, OptionsOfTheDriver) {
  // A rate from the command line and prosody from the markup are combined, so the journal shows
  // how one builds on the other and what is restored afterwards.
  const RunResult prosody =
      say("prosody", {"-s", "200", "-m",
                      "<speak>one <prosody rate='slow' pitch='high'>two</prosody> three</speak>"});
  ASSERT_EQ(prosody.exit_code, 0) << prosody.err;
  const Strings calls = journal_calls(journal("prosody"));
  // Leaves out the first and the last call, identify and release, so that just the settings and
  // the speech between them are compared.
  const Strings spoken_and_set(calls.begin() + 1, calls.end() - 1);
  // "slow" turns the rate of 200 into 150 and "high" sets the pitch to 62, both before "two" is
  // spoken. After the element the rate returns to the 200 of the command line, not to a default,
  // and the pitch to 50.
  EXPECT_EQ(spoken_and_set, (Strings{"set rate 200 -> 0x0000", "speak \"WUHN$\" -> 0x0000",
                                     "set rate 150 -> 0x0000", "set pitch 62 -> 0x0000",
                                     "speak \"TUW$\" -> 0x0000", "set rate 200 -> 0x0000",
                                     "set pitch 50 -> 0x0000", "speak \"THRIY$\" -> 0x0000"}));

  auto peak = [&](const std::string& name) {
    // sox writes its statistics to standard error, and "-n" stands for no output file.
    const RunResult run = run_program({"sox", wav(name), "-n", "stat"});
    const size_t at = run.err.find("Maximum amplitude:");
    // The label is 18 characters long, so the text after it starts with blanks and the number;
    // stod skips the blanks and stops after the number.
    return at == std::string::npos ? -1.0 : std::stod(run.err.substr(at + 18));
  };
  ASSERT_EQ(say("quiet", {"-a", "20", "Hello there"}).exit_code, 0);
  ASSERT_EQ(say("loud", {"-a", "200", "Hello there"}).exit_code, 0);
  // The settings differ by a factor of ten, but the peaks need only differ by more than three, as
  // the peak need not follow the setting exactly.
  EXPECT_LT(peak("quiet") * 3, peak("loud"));
  ASSERT_EQ(say("gaps", {"-g", "50", "Hello there you"}).exit_code, 0);
  ASSERT_EQ(say("no-gaps", {"Hello there you"}).exit_code, 0);
  // Three words have two gaps between them, which together must add more than half a second.
  EXPECT_GT(wav_seconds(wav("gaps")), wav_seconds(wav("no-gaps")) + 0.5);
  ASSERT_EQ(say("british", {"-v", "en-gb", "Hello there you"}).exit_code, 0);
  EXPECT_GT(wav_seconds(wav("british")), 0.3);
  // The name is well formed, so it passes the check that refuses "en;rm" with code 1. It is the
  // driver that does not know the voice, and zsay ends with 3 because it gets no driver.
  const RunResult unknown = run_program(
      {ZSAY_PATH, "-v", "no-such-voice", "-w", wav("unknown"), "Hello"}, {}, "", scratch_.path());
  EXPECT_EQ(unknown.exit_code, 3);
  EXPECT_NE(unknown.err.find("espeak-ng has no voice no-such-voice"), std::string::npos)
      << unknown.err;
}

}  // namespace
