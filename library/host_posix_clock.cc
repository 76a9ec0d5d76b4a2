// The POSIX host's clock: DOS date and time from the host's local clock, the
// hundredths from its sub-second part.
#include <time.h>

#include "library/host_posix.h"

DosDate PosixHost::get_date() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  return DosDate{static_cast<uint16_t>(local.tm_year + 1900),
                 static_cast<uint8_t>(local.tm_mon + 1), static_cast<uint8_t>(local.tm_mday),
                 static_cast<uint8_t>(local.tm_wday)};
}

DosTime PosixHost::get_time() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  ::localtime_r(&now.tv_sec, &local);
  return DosTime{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                 static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
                 static_cast<uint8_t>(now.tv_nsec / 10000000)};
}
