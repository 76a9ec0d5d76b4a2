// The program run of taviq in its fixed order, from the banner to the closing line.
#include "compiler/taviq.h"

#include "checks/checks.h"
#include "compiler/messages.h"
#include "compiler/run_control.h"
#include "compiler/state.h"
#include "compiler/statement_loop.h"
#include "compiler/writer.h"
#include "library/crtkbd.h"
#include "library/dos.h"

void reset_program_state() {
  reset_compiler_state();
  reset_run_control();
  reset_reader();
  reset_writer();
  reset_checks();
}

int taviq_main() {
  reset_program_state();

  DOS_STRING_OUT("TAVIQ Rel 1.1 \r\n$");
  constexpr uint16_t kMajorMask = 0x00FF;  // AL holds the major version
  if ((DOS_VERSION() & kMajorMask) < 2) {
    STRDISP("\r\nDOS Version 2.0 or above is required.\r\n$");
  } else if (ANSWER_HELP_OR_VERSION()) {
    // Not a run: no closing line, and a clean exit.
    release_files();
    return 0;
  } else if (PARSE_COMMAND_TAIL()) {
    RUN_STATEMENT_LOOP();
    END_OF_RUN_CHECKS();
    RUN_SUMMARY();
  }
  DOS_STRING_OUT("\r\nEnd of TAVIQ run.\r\n$");
  release_files();
  return EXIT_CODE();
}
