# Run by `cmake --install`, after the program is in place: who may use the
# tester's raw-socket right.
#
# QuelbrinDesk is everyone's (mode 0755) and never carries a capability.
# When QUELBRIN_TESTER_GROUP names a group, the installation also holds
# QuelbrinDeskTester: the same program, mode 0750 in that group, with
# cap_net_raw (given when the install runs as root). It is laid down anew on
# every install, group and mode before the right and the right before it
# takes its name, so no install, whether over an up-to-date file, a rebuilt
# one or an earlier recipe's, leaves the right on a file others may run.
#
# A second program file rather than a helper that opens the socket and
# hands it over: libpcap opens its packet socket itself while it activates
# a capture and cannot take one opened elsewhere, so a helper would mean
# capturing without libpcap.
#
# Set by the install(CODE) before this: QUELBRIN_TESTER_GROUP, the cache
# option, unless given to the install script.

set(quelbrin_folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(quelbrin_desk "${quelbrin_folder}/QuelbrinDesk")
set(quelbrin_tester "${quelbrin_folder}/QuelbrinDeskTester")
set(quelbrin_next "${quelbrin_tester}.new")

execute_process(COMMAND id -u OUTPUT_VARIABLE quelbrin_uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(quelbrin_as_root OFF)
if(quelbrin_uid STREQUAL "0")
  set(quelbrin_as_root ON)
  find_program(quelbrin_setcap setcap PATHS /usr/sbin /sbin NO_CACHE)
  find_program(quelbrin_getcap getcap PATHS /usr/sbin /sbin NO_CACHE)
  if(NOT quelbrin_setcap OR NOT quelbrin_getcap)
    message(FATAL_ERROR "setcap and getcap are missing (Debian: apt-get install libcap2-bin); "
      "the installation keeps the tester's right with them")
  endif()
endif()

# The capabilities getcap shows on a file; "" when it has none.
function(quelbrin_capabilities file out)
  execute_process(COMMAND "${quelbrin_getcap}" "${file}" OUTPUT_VARIABLE caps ERROR_VARIABLE err
    RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "getcap ${file} failed: ${err}")
  endif()
  set(${out} "${caps}" PARENT_SCOPE)
endfunction()

# The desk everyone runs: an up-to-date file is kept by the install with
# whatever capability an earlier recipe gave it, so it is taken off here.
if(quelbrin_as_root)
  quelbrin_capabilities("${quelbrin_desk}" caps)
  if(NOT caps STREQUAL "")
    execute_process(COMMAND "${quelbrin_setcap}" -r "${quelbrin_desk}" RESULT_VARIABLE result ERROR_VARIABLE err)
    quelbrin_capabilities("${quelbrin_desk}" caps)
    if(NOT result EQUAL 0 OR NOT caps STREQUAL "")
      message(FATAL_ERROR "cannot take the capability off ${quelbrin_desk}, which everyone may run: ${err}")
    endif()
    message(STATUS "Took the capability off: ${quelbrin_desk}")
  endif()
endif()

file(REMOVE "${quelbrin_next}")
if(QUELBRIN_TESTER_GROUP STREQUAL "")
  # No tester group: no program carries the right.
  if(EXISTS "${quelbrin_tester}" OR IS_SYMLINK "${quelbrin_tester}")
    file(REMOVE "${quelbrin_tester}")
    message(STATUS "Removed: ${quelbrin_tester} (QUELBRIN_TESTER_GROUP is empty)")
  endif()
  return()
endif()

# A fresh file, nobody's but its owner's until it has its group.
file(COPY_FILE "${quelbrin_desk}" "${quelbrin_next}")
file(CHMOD "${quelbrin_next}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND chgrp -- "${QUELBRIN_TESTER_GROUP}" "${quelbrin_next}"
  RESULT_VARIABLE result ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  file(REMOVE "${quelbrin_next}")
  message(FATAL_ERROR "cannot give the tester program to the group \"${QUELBRIN_TESTER_GROUP}\" "
    "(QUELBRIN_TESTER_GROUP): ${err}")
endif()
file(CHMOD "${quelbrin_next}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
set(quelbrin_right "")
if(quelbrin_as_root)
  # Last: a change of owner or group takes a capability off.
  execute_process(COMMAND "${quelbrin_setcap}" cap_net_raw=ep "${quelbrin_next}"
    RESULT_VARIABLE result ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    file(REMOVE "${quelbrin_next}")
    message(FATAL_ERROR "setcap cap_net_raw=ep ${quelbrin_next} failed: ${err}")
  endif()
  set(quelbrin_right ", cap_net_raw")
endif()
file(RENAME "${quelbrin_next}" "${quelbrin_tester}")
message(STATUS "Installing: ${quelbrin_tester} (mode 0750, group ${QUELBRIN_TESTER_GROUP}${quelbrin_right})")
if(NOT quelbrin_as_root)
  message(WARNING "Not installed as root: ${quelbrin_tester} has no cap_net_raw")
endif()
