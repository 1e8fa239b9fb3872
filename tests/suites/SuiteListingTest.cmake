# The suite listing ctest reads for a GROUPED test program, on a listing of
# each form GoogleTest writes: every suite becomes a test, an OWN_PROCESS
# suite one test per case, a disabled suite a disabled test, and each test
# carries the program's cost (the order ctest starts them in); with a
# prefix, every test's name begins with it and its properties reach it.
# cmake -DSOURCE=<project> -DWORK=<folder, emptied first> -P SuiteListingTest.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(program "${WORK}/fake_tests")
file(WRITE "${program}" "#!/bin/sh
cat <<'LISTING'
Alpha.
  One
  Two
Beta.
  Three
Typed/0.  # TypeParam = int
  Four
Own.
  Five
  Six
Param/Values.
  Seven/0  # GetParam() = 1
Gamma.
  Eight
DISABLED_Off.
  Nine
Last.
  Ten
LISTING
")
file(CHMOD "${program}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# Script mode has no tests: record what the listing adds instead.
function(add_test name)
  set_property(GLOBAL APPEND PROPERTY SUITE_TESTS "${name}")
endfunction()
function(set_tests_properties name)
  set_property(GLOBAL APPEND PROPERTY SUITE_WITH_PROPERTIES "${name}")
  cmake_parse_arguments(P "" "DISABLED;COST" "" ${ARGN})
  if(P_DISABLED)
    set_property(GLOBAL APPEND PROPERTY SUITE_DISABLED "${name}")
  endif()
  if(NOT P_COST STREQUAL "7")
    set_property(GLOBAL APPEND PROPERTY SUITE_WRONG_COST "${name}: '${P_COST}'")
  endif()
endfunction()

include("${SOURCE}/cmake/QuelbrinTestSuites.cmake")
quelbrin_list_test_suites(EXE "${program}" LIST "${WORK}/list.cmake" DIR "${WORK}" LABEL unit
  COST 7 OWN_PROCESS Own)

get_property(added GLOBAL PROPERTY SUITE_TESTS)
get_property(disabled_tests GLOBAL PROPERTY SUITE_DISABLED)
set(expected "Alpha.*;Beta.*;Typed/0.*;Own.Five;Own.Six;Param/Values.*;Gamma.*;DISABLED_Off.*;Last.*")
if(NOT added STREQUAL expected)
  message(FATAL_ERROR "the listing gave\n  ${added}\nnot\n  ${expected}")
endif()
if(NOT disabled_tests STREQUAL "DISABLED_Off.*")
  message(FATAL_ERROR "disabled: ${disabled_tests}, not DISABLED_Off.*")
endif()
get_property(wrong_cost GLOBAL PROPERTY SUITE_WRONG_COST)
if(wrong_cost)
  message(FATAL_ERROR "tests without the program's cost 7: ${wrong_cost}")
endif()
get_property(with_properties GLOBAL PROPERTY SUITE_WITH_PROPERTIES)
if(NOT with_properties STREQUAL expected)
  message(FATAL_ERROR "properties went to\n  ${with_properties}\nnot\n  ${expected}")
endif()

# The same listing in a build whose tests carry a prefix.
set_property(GLOBAL PROPERTY SUITE_TESTS "")
set_property(GLOBAL PROPERTY SUITE_WITH_PROPERTIES "")
quelbrin_list_test_suites(EXE "${program}" LIST "${WORK}/prefixed.cmake" DIR "${WORK}" LABEL unit
  COST 7 PREFIX "tsan:" OWN_PROCESS Own)
get_property(prefixed GLOBAL PROPERTY SUITE_TESTS)
get_property(with_properties GLOBAL PROPERTY SUITE_WITH_PROPERTIES)
list(TRANSFORM expected PREPEND "tsan:")
if(NOT prefixed STREQUAL expected OR NOT with_properties STREQUAL expected)
  message(FATAL_ERROR "with a prefix the listing gave\n  ${prefixed}\nproperties to\n  ${with_properties}\nnot\n  ${expected}")
endif()
file(STRINGS "${WORK}/prefixed.cmake" filters REGEX "gtest_filter=tsan:")
if(filters)
  message(FATAL_ERROR "the prefix reached the program's filter: ${filters}")
endif()
# The build lists a grouped program right after linking it
# (cmake/QuelbrinPrelistSuites.cmake), from the include file ctest reads:
# the list it writes is the one ctest then reads as it is. A program that
# cannot list its cases leaves no list and does not fail the build; ctest
# lists it again and shows why.
set(include_file "${WORK}/prelist_include.cmake")
foreach(case IN ITEMS good broken)
  set(exe "${program}")
  if(case STREQUAL "broken")
    set(exe "${WORK}/broken_tests")
    file(WRITE "${exe}" "#!/bin/sh
echo cannot start >&2
exit 3
")
    file(CHMOD "${exe}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endif()
  set(list_file "${WORK}/prelist_${case}.cmake")
  file(WRITE "${include_file}" "include(\"${SOURCE}/cmake/QuelbrinTestSuites.cmake\")
quelbrin_list_test_suites(EXE \"${exe}\" LIST \"${list_file}\" DIR \"${WORK}\" LABEL unit COST 7 OWN_PROCESS Own)
")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DINCLUDE=${include_file}
                          -P "${SOURCE}/cmake/QuelbrinPrelistSuites.cmake"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the build's listing of the ${case} program failed the build (${rc}):\n${out}")
  endif()
  if(case STREQUAL "good")
    file(READ "${WORK}/list.cmake" at_ctest)
    file(READ "${list_file}" at_build)
    if(NOT at_build STREQUAL at_ctest)
      message(FATAL_ERROR "the build's listing differs from ctest's:\n${at_build}\nnot\n${at_ctest}")
    endif()
  elseif(EXISTS "${list_file}")
    message(FATAL_ERROR "a program that cannot list its cases left a listing")
  endif()
endforeach()

message(STATUS "every suite listed: ${added}")
