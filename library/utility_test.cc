// UTILITY: byte strings and character tests, and elapsed time through the fake clock.
#include "library/utility.h"

#include <gtest/gtest.h>

#include <string>

#include "library/host_fake.h"

namespace {

// Checks the byte-string routines on short literals and edge lengths, and the time routines
// against a clock that the tests set. In-place routines work on the buffer of a std::string, so
// the whole area can be compared afterwards. The time tests share a fixture with a fake host: a
// test sets fake_.time, takes a stamp, moves the clock and checks the elapsed fields.
const uint8_t* bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

TEST(Utility, Compare) {
  EXPECT_EQ(CICOMPARE_STRING(bytes("abc"), bytes("ABC"), 3), 0);
  EXPECT_NE(COMPARE_STRING(bytes("abc"), bytes("ABC"), 3), 0);
  EXPECT_LT(COMPARE_STRING(bytes("AB\x01"), bytes("AB\xF0"), 3), 0);  // unsigned bytes
  EXPECT_GT(COMPARE_STRING(bytes("B"), bytes("A"), 1), 0);
  EXPECT_EQ(CICOMPARE_STRING(bytes("x"), bytes("y"), 0), 0);
  // '@' (0x40) and '`' (0x60) differ by the same 0x20 as 'A' and 'a', so a fold that merely
  // cleared that bit would make them equal.
  EXPECT_NE(CICOMPARE_STRING(bytes("@"), bytes("`"), 1), 0);  // only a-z fold
}

TEST(Utility, TrimAndJustify) {
  EXPECT_EQ(TRIM(' ', bytes("ABC       "), 10), 3);
  EXPECT_EQ(TRIM(' ', bytes("          "), 10), 0);
  EXPECT_EQ(TRIM(' ', bytes("A"), -2), -2);
  EXPECT_EQ(TRIM('x', bytes("axbxx"), 5), 3);

  struct Case {
    const char* in;
    const char* want;
  };
  for (const Case& c : {Case{"  AB  ", "AB    "}, Case{"A  B  ", "A  B  "},
                        Case{"      ", "      "}, Case{"     Z", "Z     "}}) {
    SCOPED_TRACE(c.in);
    std::string area = c.in;
    LEFT_JUSTIFY(reinterpret_cast<uint8_t*>(area.data()), static_cast<int16_t>(area.size()));
    EXPECT_EQ(area, c.want);
  }
}

TEST(Utility, CaseAndCharacterClasses) {
  std::string area = "az09_@[`{\x80\xE1Zz";
  UPPER_CASE(reinterpret_cast<uint8_t*>(area.data()), static_cast<int16_t>(area.size()));
  EXPECT_EQ(area, "AZ09_@[`{\x80\xE1ZZ");
  // The codes just outside each range: 0x40 and 0x5B for A-Z, 0x60 and 0x7B for a-z, 0x2F and 0x3A
  // for 0-9; 0xC1 is 'A' with the high bit set.
  for (const int ch : {0x40, 0x5B, 0x60, 0x7B, 0x2F, 0x3A, 0x80, 0xC1}) {
    SCOPED_TRACE(ch);
    EXPECT_FALSE(ALPHA_TEST(static_cast<uint8_t>(ch)));
    EXPECT_FALSE(NUMERIC_TEST(static_cast<uint8_t>(ch)));
  }
  EXPECT_TRUE(ALPHA_TEST('A') && ALPHA_TEST('z') && NUMERIC_TEST('0') && NUMERIC_TEST('9'));
  EXPECT_TRUE(LOWER_TEST('a') && !LOWER_TEST('A'));
}

TEST(Utility, MoveCopiesForward) {
  std::string area = "ABCDEFG";
  auto* p = reinterpret_cast<uint8_t*>(area.data());
  MOVE(p + 2, p, 5);  // down into an overlap: correct
  EXPECT_EQ(area, "CDEFGFG");
  area = "ABCDEFG";
  // Each byte written is the next one read, so the A at index 0 spreads to indexes 1 to 4.
  MOVE(p, p + 1, 4);  // up into an overlap: the byte-by-byte forward result
  EXPECT_EQ(area, "AAAAAFG");
  FILL('*', p + 5, 2);
  EXPECT_EQ(area, "AAAAA**");
}

class Clock : public ::testing::Test {
 protected:
  FakeHost fake_;
  // Declared after fake_, so it is built later and destroyed first.
  ScopedHost use_{fake_};
};

TEST_F(Clock, StampAndElapsed) {
  fake_.date = DosDate{2026, 3, 7, 6};
  fake_.time = DosTime{10, 20, 30, 40};
  TimeStamp stamp{};
  TIMESTAMP(&stamp);
  EXPECT_EQ(stamp.year, 2026);
  EXPECT_EQ(stamp.month, 3);
  EXPECT_EQ(stamp.day, 7);
  EXPECT_EQ(stamp.hours, 10);
  EXPECT_EQ(stamp.minutes, 20);
  EXPECT_EQ(stamp.seconds, 30);
  EXPECT_EQ(stamp.hundredths, 40);

  // Seconds 29-30 wrap to 59 and borrow a minute; minutes 19-20 wrap to 59 and borrow an hour,
  // leaving 10-10.
  fake_.time = DosTime{11, 20, 29, 50};  // 59:59.10 later
  Elapsed elapsed{};
  TIME_SINCE(&stamp, &elapsed);
  EXPECT_EQ(elapsed.hours, 0);
  EXPECT_EQ(elapsed.minutes, 59);
  EXPECT_EQ(elapsed.seconds, 59);
  EXPECT_EQ(elapsed.hundredths, 10);
  EXPECT_FALSE(elapsed.passed_midnight);
}

TEST_F(Clock, ElapsedAcrossMidnight) {
  struct Case {
    const char* name;
    DosTime then, now;
    Elapsed want;
  };
  // The flag is set in two ways: in the first and last rows a borrow runs through the zero fields
  // and takes the hour from 0 to 23; in the second, 1-22 is negative and becomes 3.
  const Case cases[] = {
      {"one hundredth", {23, 59, 59, 99}, {0, 0, 0, 0}, {0, 0, 0, 1, true}},
      {"hours wrap by subtraction", {22, 0, 0, 0}, {1, 30, 0, 0}, {3, 30, 0, 0, true}},
      {"same time", {5, 6, 7, 8}, {5, 6, 7, 8}, {0, 0, 0, 0, false}},
      {"almost a day", {0, 0, 0, 1}, {0, 0, 0, 0}, {23, 59, 59, 99, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.time = c.then;
    TimeStamp stamp{};
    TIMESTAMP(&stamp);
    fake_.time = c.now;
    Elapsed got{};
    TIME_SINCE(&stamp, &got);
    EXPECT_EQ(got.hours, c.want.hours);
    EXPECT_EQ(got.minutes, c.want.minutes);
    EXPECT_EQ(got.seconds, c.want.seconds);
    EXPECT_EQ(got.hundredths, c.want.hundredths);
    EXPECT_EQ(got.passed_midnight, c.want.passed_midnight);
  }
}

TEST_F(Clock, FakeClockStepsAndWraps) {
  fake_.time = DosTime{23, 59, 59, 98};
  fake_.clock_step = 3;
  TimeStamp stamp{};
  TIMESTAMP(&stamp);  // reads 23:59:59.98, the clock moves on to 00:00:00.01
  Elapsed elapsed{};
  TIME_SINCE(&stamp, &elapsed);
  EXPECT_EQ(elapsed.hundredths, 3);
  EXPECT_TRUE(elapsed.passed_midnight);
  EXPECT_EQ(fake_.time.hour, 0);
  // Two time reads at 3 each take 98 to 01 and then 04; the date read adds no step.
  EXPECT_EQ(fake_.time.hundredths, 4);
}

}  // namespace
