# Fails when system code outside the POSIX host (library/host_posix*.cc) includes a
# POSIX header.
# Tests (*_test.cc), test helpers (host_fake.*, test_*, *test_support*, *_probe.cc),
# benchmarks (*_bench.cc), generators/ and programs/ may.
# Run as: cmake -DROOT=<source tree> -P check_host_headers.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(posix_headers
  "unistd\\.h" "fcntl\\.h" "termios\\.h" "termio\\.h" "dirent\\.h" "poll\\.h" "spawn\\.h"
  "pthread\\.h" "dlfcn\\.h" "pwd\\.h" "grp\\.h" "netdb\\.h" "sched\\.h" "semaphore\\.h"
  "syslog\\.h" "glob\\.h" "fnmatch\\.h" "libgen\\.h" "strings\\.h" "wordexp\\.h" "utime\\.h"
  "aio\\.h" "mqueue\\.h" "ftw\\.h" "sys/[^>]*" "netinet/[^>]*" "arpa/[^>]*" "net/[^>]*"
  "linux/[^>]*" "asm/[^>]*")
list(JOIN posix_headers "|" alternatives)
set(include_pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](${alternatives})[>\"]")

set(offences "")
foreach(folder library grammar compiler checks zedera)
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.cc" "${ROOT}/${folder}/*.h")
  foreach(source IN LISTS sources)
    get_filename_component(name "${source}" NAME)
    if(name MATCHES "_test\\.cc$" OR name MATCHES "_probe\\.cc$" OR
       name MATCHES "_bench\\.cc$" OR name MATCHES "^test_" OR
       name MATCHES "test_support" OR name MATCHES "^host_fake\\." OR
       source MATCHES "/library/host_posix(_[a-z]+)?\\.cc$")
      continue()
    endif()
    file(STRINGS "${source}" lines REGEX "${include_pattern}")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH shown "${ROOT}" "${source}")
      string(APPEND offences "  ${shown}: ${line}\n")
    endforeach()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR "POSIX headers outside library/host_posix*.cc:\n${offences}")
endif()
message(STATUS "Only library/host_posix*.cc include POSIX headers.")
