// The host seam: which Host the DOS and BIOS wrappers talk to. The POSIX host is
// made on first use, so that a loaded module needs no start-up code.
#include "library/host.h"

#include "library/host_posix.h"

namespace {

Host* current_host = nullptr;  // null until a test host is put in place or host() is asked

}  // namespace

PosixHost& posix_host() {
  static PosixHost posix;
  return posix;
}

Host& host() {
  if (current_host == nullptr) {
    current_host = &posix_host();
  }
  return *current_host;
}

ScopedHost::ScopedHost(Host& replacement) : previous_(current_host) { current_host = &replacement; }

ScopedHost::~ScopedHost() { current_host = previous_; }
