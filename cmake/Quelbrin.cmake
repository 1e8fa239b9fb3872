# Helpers shared by every folder.

# Adds every child folder of the current folder that has a CMakeLists.txt.
function(quelbrin_add_child_folders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# What every test's name begins with in this build: the ThreadSanitizer
# build's tests are named "tsan:...", so that a run of both builds' tests in
# one ctest (scripts/test) names which build a failing case ran in.
set(QUELBRIN_TEST_PREFIX "")
if(QUELBRIN_TSAN)
  set(QUELBRIN_TEST_PREFIX "tsan:")
endif()

# Aggregate target building every test that runs under ThreadSanitizer (label "threads").
if(NOT TARGET threaded-tests)
  add_custom_target(threaded-tests)
endif()

# The main of every test program: sets QT_QPA_PLATFORM=offscreen (unless set),
# QUELBRIN_BIN (the deliverables' folder) and QUELBRIN_TEST_OUTPUT (files a
# person may open after a run), then runs GoogleTest.
if(BUILD_TESTING AND NOT TARGET quelbrin_test_main)
  add_library(quelbrin_test_main STATIC ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp)
  set_property(GLOBAL APPEND PROPERTY QUELBRIN_TEST_TARGETS quelbrin_test_main)
  target_link_libraries(quelbrin_test_main PUBLIC GTest::gtest)
  target_compile_definitions(quelbrin_test_main PRIVATE
    QUELBRIN_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    QUELBRIN_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  if(QUELBRIN_TSAN)
    target_compile_definitions(quelbrin_test_main PRIVATE QUELBRIN_TSAN_BUILD)
    target_link_libraries(quelbrin_test_main PUBLIC Qt6::Core)
  endif()
endif()

# quelbrin_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [GUI] [SERIAL] [LONG]
#                   [GROUPED [OWN_PROCESS suite...]])
# A GoogleTest executable whose cases ctest runs one by one, each in a
# process of its own. SERIAL: cases that count how a peer's timing faults
# come out over many calls; they run while no other test does, so the
# suite's own load does not add faults of its own to what they count.
# GROUPED: ctest runs each test suite of the program (Suite.*) in one
# process instead, for programs whose cases leave nothing behind in the
# process that a later case would see (windows they open they also close): a
# sanitized process's own start and exit cost more than most unit cases, and
# on a machine busy with the other tests several times more. A failing case
# is still named in the output ("[  FAILED  ] Suite.Case").
# OWN_PROCESS: the suites of a GROUPED program whose cases still run one by
# one (those that start programs, say, or take seconds each).
# LONG: cases that take many seconds whatever the machine (they wait out a
# peer's silence, or run a fault mix for a set time); ctest starts them
# before the others (COST), so that none is left running alone at the end
# of a parallel run while the other cores wait.
set(QUELBRIN_LONG_TEST_COST 100)
function(quelbrin_add_test)
  cmake_parse_arguments(T "GUI;SERIAL;GROUPED;LONG" "NAME" "SOURCES;LIBS;LABELS;OWN_PROCESS" ${ARGN})
  # The ThreadSanitizer build carries only the tests labelled "threads".
  if(QUELBRIN_TSAN AND NOT "threads" IN_LIST T_LABELS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  quelbrin_mark_test_target(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} quelbrin_test_main GTest::gtest GTest::gmock Threads::Threads)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # gtest_discover_tests passes properties on as a flat list, so each test gets
  # one label; the environment comes from quelbrin_test_main instead.
  list(GET T_LABELS 0 label)
  # The ThreadSanitizer build only prints those counts (its timing is not
  # the real one, see tests/support/TimingFaithful.h): its copies run beside
  # the others.
  # Their label is "serial": scripts/test runs them on their own, after
  # every other test and the work it started beside the tests.
  set(serial FALSE)
  if(T_SERIAL AND NOT QUELBRIN_TSAN)
    set(serial TRUE)
    set(label serial)
  endif()
  set(cost 0)
  if(T_LONG)
    set(cost ${QUELBRIN_LONG_TEST_COST})
  endif()
  if(T_GROUPED AND NOT T_SERIAL)
    quelbrin_add_test_suites(${T_NAME} ${label} "${T_OWN_PROCESS}" ${cost})
  else()
    # A case that skips itself reports it both ways: GoogleTest's line, and
    # the exit code cmake/TestMain.cpp gives a run whose cases all skipped.
    # The cases are listed once the program is linked, in the parallel
    # build: listed when ctest starts, one program after the other, the
    # listings of a fresh build held every test back for 12 s.
    gtest_discover_tests(${T_NAME}
      TEST_PREFIX "${QUELBRIN_TEST_PREFIX}"
      DISCOVERY_TIMEOUT 60
      DISCOVERY_MODE POST_BUILD
      PROPERTIES TIMEOUT 120 LABELS "${label}" RUN_SERIAL ${serial} SKIP_RETURN_CODE 77 COST ${cost})
  endif()
  if("threads" IN_LIST T_LABELS)
    add_dependencies(threaded-tests ${T_NAME})
  endif()
endfunction()

# One ctest test per GoogleTest suite of a test program, found when ctest
# runs (cmake/QuelbrinTestSuites.cmake), as gtest_discover_tests finds cases.
# The listing is made once the program is linked, in the parallel build
# (cmake/QuelbrinPrelistSuites.cmake); ctest then only reads it, and lists
# again only what is missing or older than the program.
function(quelbrin_add_test_suites target label own_process cost)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites)
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"include(\"${CMAKE_CURRENT_FUNCTION_LIST_DIR}/QuelbrinTestSuites.cmake\")
quelbrin_list_test_suites(EXE \"$<TARGET_FILE:${target}>\" LIST \"${base}_list.cmake\"
  DIR \"${CMAKE_CURRENT_BINARY_DIR}\" LABEL \"${label}\" COST ${cost}
  PREFIX \"${QUELBRIN_TEST_PREFIX}\" OWN_PROCESS ${own_process})
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DINCLUDE=${base}_include.cmake
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/QuelbrinPrelistSuites.cmake
    VERBATIM)
endfunction()

# quelbrin_add_bench(NAME name SOURCES ... LIBS ...)
function(quelbrin_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# quelbrin_add_desk_library(NAME name USES ...)
# One capability folder of the operator program as a static library of every
# .cpp in the folder, seen from the source root ("UI/core/base/..."), using
# only the libraries named after USES.
function(quelbrin_add_desk_library)
  cmake_parse_arguments(L "" "NAME" "USES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${L_NAME} STATIC ${sources})
  target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${L_NAME} PUBLIC ${L_USES})
endfunction()

# Precompiled headers (QUELBRIN_PCH). Four headers are precompiled once per
# build and every compiled target of ours reuses one of them: the standard
# library's most used headers; those with GoogleTest's for the test
# programs and their helpers (quelbrin_add_test, tests/support); and each of
# the two with Qt's widgets (QtCore, QtGui, QtWidgets) for the targets that
# use them, directly or through a library they link. A source then no
# longer parses the same headers again; nothing else about it changes (GCC refuses a precompiled header made with other options or
# macros, and -Winvalid-pch with -Werror makes that an error instead of a
# silent slow build). Off by default, so the everyday build still finds an
# #include that a source forgot. A target whose own definitions or options
# would change what those headers say opts out with the target property
# QUELBRIN_NO_PCH.
set(quelbrin_pch_std_headers
  <algorithm> <array> <atomic> <chrono> <condition_variable> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <deque> <filesystem> <fstream> <functional> <map> <memory> <mutex>
  <optional> <set> <span> <sstream> <string> <string_view> <thread> <utility> <vector>)
# The Qt headers our windows use most (three sources or more), not whole
# modules: a larger precompiled header costs every source that loads it
# more than it saves. QtTest is left out: its headers see each test
# folder's own QT_TESTCASE_SOURCEDIR, which one precompiled header cannot
# match.
set(quelbrin_pch_qt_headers
  <QAbstractButton> <QAbstractItemView> <QAction> <QApplication> <QCheckBox> <QCloseEvent> <QComboBox>
  <QCoreApplication> <QDeadlineTimer> <QEvent> <QGridLayout> <QGroupBox> <QGuiApplication> <QImage> <QLabel>
  <QLineEdit> <QListWidget> <QMdiArea> <QMdiSubWindow> <QMenuBar> <QMessageBox> <QMouseEvent> <QObject>
  <QPainter> <QPlainTextEdit> <QPointer> <QPushButton> <QRadioButton> <QScreen> <QScrollBar> <QString>
  <QStyle> <QTabBar> <QTabWidget> <QTextEdit> <QTimer> <QWidget>)

# Records a target as a test program or test helper (the GoogleTest header set).
# With QUELBRIN_UNITY its sources compile as one translation unit: the
# test sources instantiate the same GoogleTest, Qt and standard templates
# over and over, and generating that code once per program instead of once
# per source is most of what the option saves. Names at file scope must then
# differ across a program's sources (a shared constant comes in through a
# using-declaration; see tests/support/MemorySpaces.h).
function(quelbrin_mark_test_target target)
  set_property(GLOBAL APPEND PROPERTY QUELBRIN_TEST_TARGETS ${target})
endfunction()

# Whether a target is one of windows: it names Qt6::Widgets or Qt6::Test
# among its own libraries. A target that gets Qt only through a library it
# links (the tester API's tests through the host's Qt loop, say) keeps the
# plain header: most of its sources never see Qt, and Qt's keyword macros
# (slots, signals, emit) would change what they say.
function(quelbrin_uses_qt_widgets target out)
  get_target_property(libs ${target} LINK_LIBRARIES)
  set(found FALSE)
  if("Qt6::Widgets" IN_LIST libs OR "Qt6::Test" IN_LIST libs)
    set(found TRUE)
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(quelbrin_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    quelbrin_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once, after every folder has added its targets.
function(quelbrin_share_precompiled_headers)
  if(NOT QUELBRIN_PCH)
    return()
  endif()
  set(dummy ${CMAKE_BINARY_DIR}/quelbrin_pch.cpp)
  if(NOT EXISTS ${dummy})
    file(WRITE ${dummy} "// The precompiled headers' own translation unit.\n")
  endif()
  add_library(quelbrin_pch_std OBJECT ${dummy})
  target_precompile_headers(quelbrin_pch_std PRIVATE ${quelbrin_pch_std_headers})
  add_library(quelbrin_pch_qt OBJECT ${dummy})
  target_link_libraries(quelbrin_pch_qt PRIVATE Qt6::Widgets)
  target_precompile_headers(quelbrin_pch_qt PRIVATE ${quelbrin_pch_std_headers} ${quelbrin_pch_qt_headers})
  if(BUILD_TESTING)
    add_library(quelbrin_pch_test OBJECT ${dummy})
    target_link_libraries(quelbrin_pch_test PRIVATE GTest::gtest)
    target_precompile_headers(quelbrin_pch_test PRIVATE ${quelbrin_pch_std_headers} <gtest/gtest.h>)
    add_library(quelbrin_pch_qt_test OBJECT ${dummy})
    target_link_libraries(quelbrin_pch_qt_test PRIVATE Qt6::Widgets GTest::gtest)
    target_precompile_headers(quelbrin_pch_qt_test PRIVATE
      ${quelbrin_pch_std_headers} <gtest/gtest.h> ${quelbrin_pch_qt_headers})
  endif()

  get_property(test_targets GLOBAL PROPERTY QUELBRIN_TEST_TARGETS)
  quelbrin_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR target MATCHES "^quelbrin_pch_")
      continue()
    endif()
    get_target_property(opted_out ${target} QUELBRIN_NO_PCH)
    if(opted_out)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(NOT sources)
      continue()
    endif()
    quelbrin_uses_qt_widgets(${target} qt)
    set(pch quelbrin_pch)
    if(qt)
      string(APPEND pch _qt)
    endif()
    if(target IN_LIST test_targets)
      string(APPEND pch _test)
    elseif(NOT qt)
      string(APPEND pch _std)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endforeach()
endfunction()
