// FORMAT: field widths and cut digits, text to 32-bit values, HH:MM:SS.
#include "library/format.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Formats into a field of width places inside a guard of '#', so that a write
// outside the field shows.
template <typename Value, typename Format>
std::string field_of(Format format, Value value, int16_t width) {
  // Two guard bytes stand on each side of the field. A width of 0 or less leaves just the four
  // guards, "####", and the cast keeps a negative width from turning into a huge size.
  std::string area(static_cast<size_t>(width > 0 ? width : 0) + 4, '#');
  // The field starts after the first two guards. The width is passed on unchanged, negative values
  // included, so the routine has to cope with them itself.
  format(value, reinterpret_cast<uint8_t*>(area.data()) + 2, width);
  return area;
}

TEST(Format, DecimalFieldsKeepTheirWidth) {
  struct Case {
    const char* name;
    std::string got;
    const char* want;
  };
  // The fields are formatted while this table is built, before the loop compares them. Cutting
  // comes before blanking: 1005 in three places is first "005" and then "  5".
  const Case cases[] = {
      {"CBDA zero-fills", field_of(CBDA, uint16_t{42}, 5), "##00042##"},
      {"CBDA cuts to the lowest digits", field_of(CBDA, uint16_t{12345}, 3), "##345##"},
      {"CBDA of 0", field_of(CBDA, uint16_t{0}, 3), "##000##"},
      {"CBDA width 0 writes nothing", field_of(CBDA, uint16_t{7}, 0), "####"},
      {"CBDA negative width writes nothing", field_of(CBDA, uint16_t{7}, -3), "####"},
      {"CBDA_LZS of 0 keeps the last digit", field_of(CBDA_LZS, uint16_t{0}, 5), "##    0##"},
      {"CBDA_LZS cut", field_of(CBDA_LZS, uint16_t{123}, 2), "##23##"},
      {"CBDA_LZS cut to a zero", field_of(CBDA_LZS, uint16_t{1005}, 3), "##  5##"},
      {"CBDA_LZS of 65535", field_of(CBDA_LZS, uint16_t{65535}, 7), "##  65535##"},
      {"C32DA_LZS of 70000", field_of(C32DA_LZS, uint32_t{70000}, 7), "##  70000##"},
      {"C32DA_LZS of the largest", field_of(C32DA_LZS, uint32_t{4294967295}, 11),
       "## 4294967295##"},
      {"C32DA cut", field_of(C32DA, uint32_t{4294967295}, 4), "##7295##"},
      {"C32DA width 1", field_of(C32DA, uint32_t{98}, 1), "##8##"},
      {"CBHA upper case, zero-filled", field_of(CBHA, uint16_t{0x2AF}, 4), "##02AF##"},
      {"CBHA cut to the lowest digits", field_of(CBHA, uint16_t{0xBEEF}, 2), "##EF##"},
      {"CBHA of 0xFFFF", field_of(CBHA, uint16_t{0xFFFF}, 4), "##FFFF##"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

TEST(Format, TextToValue) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
    int used;  // characters taken
  };
  // The used count includes blanks and signs, so "  -12;" takes 5. The last sign wins: "+-+7" is
  // 7. Leading zeros do not count towards the 32 bits, so a 16-digit hexadecimal text can fit.
  // 4294967296 fails when its last digit is added to 4294967290, whereas 42949672950 fails already
  // in the multiplication by 10.
  const Case cases[] = {
      {"  -12;", true, 0U - 12U, 5},
      {"+-+7", true, 7, 4},
      {"- -+-3", true, 0U - 3U, 6},
      {"0x1F", true, 31, 4},
      {"0Xff ", true, 255, 4},
      {"-0x10", true, 0U - 16U, 5},
      {"0x -1", true, 0U - 1U, 5},
      {"0x0000000012345678", true, 0x12345678, 18},
      {"0xFFFFFFFF", true, 0xFFFFFFFF, 10},
      {"0x100000000", false, 0, 0},
      {"0X", false, 0, 0},
      {"0xG", false, 0, 0},
      {"4294967295", true, 4294967295U, 10},
      {"4294967296", false, 0, 0},
      {"42949672950", false, 0, 0},
      {"99999999999", false, 0, 0},
      {"007x", true, 7, 3},
      {"0", true, 0, 1},
      {"A12", false, 0, 0},
      {"", false, 0, 0},
      {" - ", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto* text = reinterpret_cast<const uint8_t*>(c.text);
    // Neither starting value is a result the table expects, so the checks after a failure can tell
    // that nothing was stored.
    uint32_t value = 0xDEADBEEF;
    const uint8_t* end = nullptr;
    // Stops the test on a mismatch, because after an unexpected failure end would still be null
    // and the subtraction below would mean nothing.
    ASSERT_EQ(CDA32(text, &value, &end), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(end - text, c.used);
    } else {
      EXPECT_EQ(value, 0xDEADBEEF);  // failure gives neither result
      EXPECT_EQ(end, nullptr);
    }
  }
}

TEST(Format, DivideAndMultiply) {
  uint32_t quotient = 0;
  uint16_t remainder = 0;
  // The largest dividend: 429496729 times 10 is 4294967290, which leaves 5.
  DIV_32(4294967295U, 10, &quotient, &remainder);
  EXPECT_EQ(quotient, 429496729U);
  EXPECT_EQ(remainder, 5);
  uint16_t high = 0;
  uint16_t middle = 0;
  uint16_t low = 0;
  // The largest factors fill all three words, so a product cut to 32 bits would lose the high one.
  MUL_32(0xFFFFFFFF, 0xFFFF, &high, &middle, &low);  // 0xFFFE_FFFF_0001
  EXPECT_EQ(high, 0xFFFE);
  EXPECT_EQ(middle, 0xFFFF);
  EXPECT_EQ(low, 0x0001);
}

TEST(Format, TimeOfDay) {
  struct Case {
    uint8_t hours, minutes, seconds;
    const char* want;
  };
  // Hour 0 shows as " 0", since blanking spares the last place, while minutes and seconds keep
  // both zeros.
  for (const Case& c : {Case{1, 2, 3, " 1:02:03"}, Case{0, 0, 0, " 0:00:00"},
                        Case{23, 59, 59, "23:59:59"}, Case{10, 5, 40, "10:05:40"}}) {
    SCOPED_TRACE(c.want);
    // Eight bytes for the time and one guard on each side; the comparison would also show a NUL
    // written after the text.
    std::string area(10, '#');
    FMT_TIME(c.hours, c.minutes, c.seconds, reinterpret_cast<uint8_t*>(area.data()) + 1);
    EXPECT_EQ(area, std::string("#") + c.want + "#");
  }
}

}  // namespace
