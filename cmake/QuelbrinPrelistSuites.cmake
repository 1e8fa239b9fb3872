# Run after a grouped test program links:
#   cmake -DINCLUDE=<the program's test include file> -P QuelbrinPrelistSuites.cmake
# Reads the same file ctest reads, so the suite listing ctest would make at
# its start (cmake/QuelbrinTestSuites.cmake) is made now, in the parallel
# build. Script mode has no tests: what the listing adds is dropped here and
# added when ctest reads the file. A program that cannot list its cases
# leaves no listing, and ctest lists it again and shows why.
cmake_policy(VERSION 3.25)

function(add_test)
endfunction()
function(set_tests_properties)
endfunction()

include("${INCLUDE}")
