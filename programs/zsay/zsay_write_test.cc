// zsay's writes: a disc that fills, a full or closed standard output and a directory
// given as a file each end the run with exit code 6 and one sentence, and a WAV file
// that could not be written whole is removed; a file of --wav has true sizes, the
// stream of --stdout open ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "programs/voice/voice_testing.h"

namespace {

// Runs the built zsay as a child process and checks its exit code, its output and the WAV file it
// leaves. Both tests skip when zedera.so is not built, and each works in its own scratch folder.
// One walks a table of shell commands that must fail; the other makes the same sound as a file and
// as a stream and compares them, reading the header sizes through word32, which needs four bytes
// from its offset on.
uint32_t word32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    // The cast to uint8_t comes first, since a negative char would otherwise spread its sign over
    // the higher bytes. Bytes 24 08 00 00 give 0x0824, or 2084.
    value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  }
  return value;
}

TEST(ZsayWrites, EveryFailedWriteEndsTheRunAndSaysSo) {
  if (!HAVE_ZEDERA) {
    GTEST_SKIP() << "zedera.so is not built";
  }
  ScratchDir scratch;
  const std::string zsay = std::string(ZSAY_PATH) + " -E";
  const std::string wav = scratch.file("out.wav");
  const std::string text = "\"Hello, world. A sentence long enough to fill a small disc.\"";
  struct Case {
    const char* name;
    std::string shell;  // run by /bin/sh in the scratch folder
    std::string message;
  };
  const Case cases[] = {
      {"disc fills during the WAV", "ulimit -f 20; exec " + zsay + " -w " + wav + " " + text,
       "zsay: the WAV file " + wav +
           " could not be written whole (is the disc full?); the incomplete file is removed\n"},
      {"a directory as the WAV file", "exec " + zsay + " -w " + scratch.path() + " Hi",
       "zsay: cannot write " + scratch.path() + ": Is a directory\n"},
      {"a directory as the text file", "exec " + zsay + " -f " + scratch.path(),
       "zsay: cannot read " + scratch.path() + ": it is a directory\n"},
      {"phonemes to a full output", "exec " + zsay + " -x Hi >/dev/full",
       "zsay: cannot write to standard output: No space left on device\n"},
      {"WAV to a full output", "exec " + zsay + " --stdout Hi >/dev/full",
       "zsay: cannot write the WAV to standard output: No space left on device\n"},
      {"WAV to a closed output", "exec " + zsay + " --stdout Hi >&-",
       "zsay: standard output is closed\n"},
      {"phonemes to a closed output", "exec " + zsay + " -x Hi >&-",
       "zsay: standard output is closed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit and redirections need a shell; exec then replaces it, so the exit code is zsay's
    // own.
    const RunResult run = run_program({"/bin/sh", "-c", c.shell}, {}, "", scratch.path());
    EXPECT_EQ(run.exit_code, 6);
    EXPECT_EQ(run.err, c.message);
    // The cases share one folder, so a file left by one also fails those after it.
    EXPECT_NE(::access(wav.c_str(), F_OK), 0) << "an incomplete WAV is left";
  }
}

TEST(ZsayWrites, AFileHasTrueSizesAndTheStreamOpenOnes) {
  if (!HAVE_ZEDERA) {
    GTEST_SKIP() << "zedera.so is not built";
  }
  ScratchDir scratch;
  const std::string wav = scratch.file("out.wav");
  const RunResult file =
      run_program({ZSAY_PATH, "-E", "-w", wav, "Hello."}, {}, "", scratch.path());
  ASSERT_EQ(file.exit_code, 0) << file.err;
  const std::string bytes = read_text(wav);
  // Stops here on a short file, before the header reads below could pass its end.
  ASSERT_GT(bytes.size(), 44u + 2000u);
  // The RIFF size leaves out the first 8 bytes, the data size the whole 44-byte header: a
  // 3044-byte file holds 3036 and 3000.
  EXPECT_EQ(word32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(word32(bytes, 40), bytes.size() - 44);
  const RunResult stream =
      run_program({ZSAY_PATH, "-E", "--stdout", "Hello."}, {}, "", scratch.path());
  ASSERT_EQ(stream.exit_code, 0) << stream.err;
  ASSERT_EQ(stream.out.size(), bytes.size());
  EXPECT_EQ(word32(stream.out, 4), 0xFFFFFFFFu);
  EXPECT_EQ(word32(stream.out, 40), 0xFFFFFFFFu);
  EXPECT_EQ(stream.out.substr(44), bytes.substr(44)) << "the same sound";
  // Bytes 8 to 39 lie between the two size fields, which differ by design.
  EXPECT_EQ(stream.out.substr(8, 32), bytes.substr(8, 32)) << "the same format";
}

}  // namespace
