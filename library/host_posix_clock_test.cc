// The POSIX host's clock: a date and a time within their ranges.
#include <gtest/gtest.h>

#include "library/dos.h"
#include "library/host_posix.h"

namespace {

TEST(PosixHost, DateAndTime) {
  PosixHost host;
  ScopedHost use(host);
  DosTime time{99, 99, 99, 99};
  DOS_GETTIME(&time);
  EXPECT_LT(time.hour, 24);
  EXPECT_LT(time.minute, 60);
  EXPECT_LT(time.second, 60);
  EXPECT_LT(time.hundredths, 100);
  DosDate date{};
  DOS_GETDATE(&date);
  EXPECT_GE(date.year, 2024);
  EXPECT_GE(date.month, 1);
  EXPECT_LE(date.month, 12);
}

}  // namespace
