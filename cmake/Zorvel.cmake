# Shared build helpers: one static library per folder, one test binary per folder.
find_package(PkgConfig REQUIRED)

set(ZORVEL_SOURCE_ROOT ${CMAKE_SOURCE_DIR})
set(ZORVEL_WARNINGS -Wall -Wextra -Wno-unused-parameter)

find_package(nlohmann_json REQUIRED)

# Test code is compiled for compile speed: the tests run for a couple of
# minutes of CPU in all while their code, mostly GoogleTest macro expansions,
# took most of the build at -O2 -g. Line tables keep sanitizer and debugger
# backtraces readable at a fraction of the cost of full debug information.
set(ZORVEL_TEST_OPTIONS -O0 -g1)

# A ThreadSanitizer build gives every test, the app's own run included, the
# repository's suppressions (races inside system libraries, not ours), both
# stacks of a lock-order inversion and, at exit, which suppressions matched.
# Test binaries compile the options in (tests/support); the app's run gets
# them from ctest. Crash tests fork and start a thread in the child, which
# holds no lock then.
# GLib's slice allocator hands a block freed on one thread to the next
# allocation on another through its own caches, which the sanitizer cannot
# see, so it reports races between unrelated objects; plain malloc keeps the
# reports real. GLib reads the variable before main runs, so ctest sets it.
# (One entry only: the test discovery would split a list of them.)
set(ZORVEL_TSAN_TEST_PROPERTIES)
set(ZORVEL_TSAN_APP_ENVIRONMENT)
if(ZORVEL_TSAN_SUPPRESSIONS)
  set(ZORVEL_TSAN_OPTIONS
    "suppressions=${ZORVEL_TSAN_SUPPRESSIONS}:second_deadlock_stack=1:print_suppressions=1:die_after_fork=0")
  set(ZORVEL_TSAN_TEST_PROPERTIES ENVIRONMENT_MODIFICATION "G_SLICE=set:always-malloc")
  set(ZORVEL_TSAN_APP_ENVIRONMENT
    "TSAN_OPTIONS=set:${ZORVEL_TSAN_OPTIONS};G_SLICE=set:always-malloc")
endif()
# The default preset builds the libraries at -O2 with line tables only (-g1):
# full variable locations cost a quarter of their compile time. The asan
# preset keeps full debug information for stepping through code.

# No precompiled header: with GCC, loading one large enough to cover the
# standard library, JSON and GoogleTest cost each test file more than parsing
# the headers it includes (measured 1.6-2.3x slower per file).

# zv_library(<name> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# Globs the folder's sources; public headers are included as "folder/Header.h"
# relative to the source root.
function(zv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT srcs)
    # Header-only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${ZORVEL_SOURCE_ROOT})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${ZORVEL_SOURCE_ROOT})
  target_compile_options(${name} PRIVATE ${ZORVEL_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  # The subsystems call each other both ways (the account and the messaging
  # core, the shared views and the managers they show): let the linker pass
  # over the cycle often enough to resolve it whatever order it meets it in.
  set_property(TARGET ${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
endfunction()

# Test files are compiled a few to a unit: most of a test file's compile time
# is the headers it shares with its neighbours (GoogleTest, JSON, the
# platform). Each file goes to one of ZORVEL_TEST_UNITY_GROUPS units of its
# binary by a hash of its path, so a file added later joins one unit and
# leaves the others as they were. Files of one unit share their anonymous
# namespace: names at file scope (helpers, fixtures, constants, macros) must
# be unique in the test folder, or the file is listed in SEPARATE.
option(ZORVEL_TEST_UNITY "Compile test files a few to a unit" ON)
set(ZORVEL_TEST_UNITY_GROUPS 4 CACHE STRING "Compile units per test binary")

# zv_test(<name> [LIBS <targets...>] [OWN_PROCESS <Suite or Suite.Test...>]
#         [SEPARATE <files...>])
# One GoogleTest binary from the folder's *.cpp. ctest runs each test suite
# in a process of its own ("<name>/<Suite>"), its tests one after the other;
# a test that needs a fresh process (crash handling, state set once per
# process), or a suite whose tests together outrun ctest's time limit, is
# named in OWN_PROCESS and gets one per test ("<name>/<Suite>.<Test>").
# SEPARATE files (relative to the folder) are compiled on their own.
function(zv_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;OWN_PROCESS;SEPARATE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  if(ZORVEL_TEST_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # A test declared outside the anonymous namespace that holds its fixture
    # is fine in a file of its own; a file included into a unit is taken for
    # a header, which GCC warns about.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
    foreach(src IN LISTS srcs)
      file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${src})
      if(NOT rel IN_LIST ARG_SEPARATE)
        string(MD5 hash "${rel}")
        string(SUBSTRING "${hash}" 0 6 hash)
        math(EXPR group "0x${hash} % ${ZORVEL_TEST_UNITY_GROUPS}")
        set_source_files_properties(${src} TARGET_DIRECTORY ${name}
          PROPERTIES UNITY_GROUP ${name}_${group})
      endif()
    endforeach()
  endif()
  target_compile_options(${name} PRIVATE ${ZORVEL_WARNINGS} ${ZORVEL_TEST_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zv_test_support GTest::gtest GTest::gmock)
  zv_discover_tests(${name} OWN_PROCESS ${ARG_OWN_PROCESS}
    PROPERTIES ENVIRONMENT "ZORVEL_SOURCE_DIR=${ZORVEL_SOURCE_ROOT}" ${ZORVEL_TSAN_TEST_PROPERTIES})
endfunction()

# The tests are listed when ctest starts, once per build of the binary
# (cmake/ZorvelTestDiscovery.cmake writes them).
set(ZORVEL_TEST_DISCOVERY ${CMAKE_CURRENT_LIST_DIR}/ZorvelTestDiscovery.cmake)
function(zv_discover_tests name)
  cmake_parse_arguments(ARG "" "" "OWN_PROCESS;PROPERTIES" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake")
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  string(CONCAT content
    "function(zv_list_tests)\n"
    "  set(ZV_EXE [==[$<TARGET_FILE:${name}>]==])\n"
    "  set(ZV_OUT [==[${out}]==])\n"
    "  set(ZV_NAME [==[${name}]==])\n"
    "  set(ZV_OWN_PROCESS [==[${ARG_OWN_PROCESS}]==])\n"
    "  set(ZV_PROPERTIES [==[${ARG_PROPERTIES}]==])\n"
    "  set(discovery [==[${ZORVEL_TEST_DISCOVERY}]==])\n"
    "  if(NOT EXISTS \"\${ZV_EXE}\")\n"
    "    add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\n"
    "    return()\n"
    "  endif()\n"
    "  if(NOT EXISTS \"\${ZV_OUT}\" OR \"\${ZV_EXE}\" IS_NEWER_THAN \"\${ZV_OUT}\"\n"
    "     OR \"\${discovery}\" IS_NEWER_THAN \"\${ZV_OUT}\"\n"
    "     OR \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${ZV_OUT}\")\n"
    "    include(\"\${discovery}\")\n"
    "  endif()\n"
    "  include(\"\${ZV_OUT}\")\n"
    "endfunction()\n"
    "zv_list_tests()\n")
  file(GENERATE OUTPUT "${include}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()
