# Fails when a folder of the system depends on one it must not: the folders depend
# one way, library <- grammar <- checks <- compiler <- checker <- lsp <- programs,
# with formatter/ on compiler, below lsp and programs,
# and zedera on library alone. The findings core (checker/) never uses the language
# server (lsp/); nothing below programs/ uses a program (taviq-check's main, which
# composes the two, is programs/taviq-check/).
# Checked twice: the "folder/..." includes of every source in the folder, and the
# libraries each of its build targets links (LINKS, written when CMake configures).
# Test code (tests, benchmarks, test helpers, the fake host, probes) may also use
# generators/, whose assemblers build tiny grammars and rule tables for tests, and the
# run helpers of tests/.
# Run as: cmake -DROOT=<source tree> -DLINKS=<build>/folder_links.txt -P <this file>
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT OR NOT LINKS)
  message(FATAL_ERROR "ROOT and LINKS must be set")
endif()

set(allowed_library library)
set(allowed_grammar library grammar)
set(allowed_checks library grammar checks)
set(allowed_compiler library grammar checks compiler)
set(allowed_checker library grammar checks compiler checker)
set(allowed_formatter library grammar checks compiler formatter)
set(allowed_lsp library grammar checks compiler checker formatter lsp)
set(allowed_zedera library zedera)
set(allowed_programs library grammar checks compiler checker formatter lsp zedera programs)
# The playground page (web/) sits above everything, as the programs do, and uses their pieces.
set(allowed_web library grammar checks compiler checker formatter zedera programs web)
set(system_folders library grammar checks compiler checker formatter lsp zedera programs web)
set(test_pattern "(_test|_bench|_tests|_probe)(\\.cc|\\.h)?$|^test_|test_support|^host_fake|^runtime_fake$|^zedera_test_")

set(offences "")
foreach(folder IN LISTS system_folders)
  file(GLOB_RECURSE sources "${ROOT}/${folder}/*.cc" "${ROOT}/${folder}/*.h")
  foreach(source IN LISTS sources)
    get_filename_component(name "${source}" NAME)
    set(allowed ${allowed_${folder}})
    if(name MATCHES "${test_pattern}")
      list(APPEND allowed generators tests)
    endif()
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" used "${line}")
      if(NOT used IN_LIST allowed)
        file(RELATIVE_PATH shown "${ROOT}" "${source}")
        string(APPEND offences "  ${shown}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# Each line: folder target linked-folder linked-target.
file(STRINGS "${LINKS}" links)
foreach(link IN LISTS links)
  string(REPLACE " " ";" fields "${link}")
  list(GET fields 0 folder)
  list(GET fields 1 target)
  list(GET fields 2 used)
  list(GET fields 3 library)
  set(allowed ${allowed_${folder}})
  if(target MATCHES "${test_pattern}")
    list(APPEND allowed generators)
  endif()
  if(NOT used IN_LIST allowed)
    string(APPEND offences "  ${folder}/ target ${target} links ${library} of ${used}/\n")
  endif()
endforeach()

if(offences)
  message(FATAL_ERROR "Folders that depend the wrong way:\n${offences}")
endif()
message(STATUS "The folders depend one way.")
