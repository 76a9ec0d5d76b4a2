// taviq on the POSIX host: the arguments become the DOS command tail.
#include "compiler/taviq.h"
#include "library/dos.h"
#include "library/host_posix.h"

int main(int argc, char** argv) {
  PosixHost posix;
  posix.set_arguments(argc, argv);
  ScopedHost use(posix);
  DOS_EXIT(static_cast<uint8_t>(taviq_main()));
}
