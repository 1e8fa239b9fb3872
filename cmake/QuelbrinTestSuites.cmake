# Run by ctest (TEST_INCLUDE_FILES), not by the configure step: adds one test
# per GoogleTest suite of a test program, the suite's cases run in one
# process, and one test per case for the suites named OWN_PROCESS. The
# program lists its own cases, so a case added to it needs nothing here; the
# tests are listed again only when the program, the caller or this script
# is newer than the list.
#
# ctest reads this with the oldest policies; the project's own apply.
cmake_policy(VERSION 3.25)

# quelbrin_list_test_suites(EXE file LIST file DIR dir LABEL label [COST n] [PREFIX text]
#                           [OWN_PROCESS suite...])
# COST: each test's, for ctest's order (cmake/Quelbrin.cmake, LONG). PREFIX:
# what each test's name begins with (QUELBRIN_TEST_PREFIX).
function(quelbrin_list_test_suites)
  cmake_parse_arguments(S "" "EXE;LIST;DIR;LABEL;COST;PREFIX" "OWN_PROCESS" ${ARGN})
  if(NOT S_COST)
    set(S_COST 0)
  endif()
  get_filename_component(program "${S_EXE}" NAME)
  if(NOT EXISTS "${S_EXE}")
    # Fails, naming the program, as the per-case tests of a missing program do.
    add_test("${S_PREFIX}${program}_NOT_BUILT" "${S_EXE}")
    return()
  endif()
  if(NOT EXISTS "${S_LIST}" OR "${S_EXE}" IS_NEWER_THAN "${S_LIST}"
     OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${S_LIST}"
     OR "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" IS_NEWER_THAN "${S_LIST}")
    execute_process(COMMAND "${S_EXE}" --gtest_list_tests
      WORKING_DIRECTORY "${S_DIR}"
      OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE rc
      TIMEOUT 120)
    if(NOT rc EQUAL 0)
      # A program that cannot list its cases fails as a test of its own
      # (the run shows why) instead of vanishing from the run.
      file(REMOVE "${S_LIST}")
      add_test("${S_PREFIX}${program}_CANNOT_LIST" "${S_EXE}" --gtest_list_tests)
      set_tests_properties("${S_PREFIX}${program}_CANNOT_LIST" PROPERTIES WORKING_DIRECTORY "${S_DIR}")
      return()
    endif()
    # Suite lines start in the first column and end in "."; case lines are
    # indented. Either may carry a "  # GetParam() = ..." comment.
    set(script "")
    set(suite "")
    set(cases "")
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    list(APPEND lines "END.")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE " +#.*$" "" line "${line}")
      if(line MATCHES "^([^ ].*)\\.$")
        # Kept before the previous suite is written out: the regular
        # expressions in that macro reset CMAKE_MATCH_1.
        set(next_suite "${CMAKE_MATCH_1}")
        if(NOT suite STREQUAL "" AND cases)
          _quelbrin_suite_tests()
        endif()
        set(suite "${next_suite}")
        set(cases "")
      elseif(line MATCHES "^  ([^ ]+)$")
        list(APPEND cases "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    file(WRITE "${S_LIST}" "${script}")
  endif()
  include("${S_LIST}")
endfunction()

# Appends to script the tests of one suite (suite, cases).
macro(_quelbrin_suite_tests)
  # Without --gtest_also_run_disabled_tests: a DISABLED_ case stays out, as
  # it does when each case is a test of its own. A run whose cases all
  # skipped themselves says so (SKIP_RETURN_CODE, cmake/TestMain.cpp).
  set(common "WORKING_DIRECTORY \"${S_DIR}\" LABELS \"${S_LABEL}\" SKIP_RETURN_CODE 77 COST ${S_COST}")
  list(FIND S_OWN_PROCESS "${suite}" own)
  if(own GREATER -1)
    foreach(case IN LISTS cases)
      set(disabled FALSE)
      if("${suite}.${case}" MATCHES "(^|/|\\.)DISABLED_")
        set(disabled TRUE)
      endif()
      string(APPEND script
        "add_test(\"${S_PREFIX}${suite}.${case}\" \"${S_EXE}\" \"--gtest_filter=${suite}.${case}\")\n"
        "set_tests_properties(\"${S_PREFIX}${suite}.${case}\" PROPERTIES ${common} TIMEOUT 120 DISABLED ${disabled})\n")
    endforeach()
  else()
    set(disabled FALSE)
    if(suite MATCHES "(^|/)DISABLED_")
      set(disabled TRUE)
    endif()
    # The hang guard each case had alone, for every case of the suite, at
    # most 20 minutes.
    list(LENGTH cases count)
    math(EXPR timeout "120 * ${count}")
    if(timeout GREATER 1200)
      set(timeout 1200)
    endif()
    string(APPEND script
      "add_test(\"${S_PREFIX}${suite}.*\" \"${S_EXE}\" \"--gtest_filter=${suite}.*\")\n"
      "set_tests_properties(\"${S_PREFIX}${suite}.*\" PROPERTIES ${common} TIMEOUT ${timeout} DISABLED ${disabled})\n")
  endif()
endmacro()
