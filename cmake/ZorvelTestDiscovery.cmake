# Run by ctest (script mode) before the tests: lists a test binary's tests and
# writes one ctest test per test suite, each running that suite's tests in
# one process. Tests named in OWN_PROCESS (a suite name, or Suite.Test) get a
# process each instead.
#
# Inputs: ZV_EXE, ZV_OUT (the file of add_test calls to write), ZV_NAME (the
# binary's name, prefix of every ctest name), ZV_OWN_PROCESS (list),
# ZV_PROPERTIES (list of extra test properties, name value ...).

execute_process(
  COMMAND "${ZV_EXE}" --gtest_list_tests
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${ZV_EXE} failed (${result}):\n${listing}\n${listing_errors}")
endif()

# Brackets cannot appear in the bracket arguments below.
function(zv_quote out value)
  set(${out} "[==[${value}]==]" PARENT_SCOPE)
endfunction()

set(script "")
function(zv_emit name filter cost)
  zv_quote(qname "${name}")
  zv_quote(qfilter "--gtest_filter=${filter}")
  zv_quote(qexe "${ZV_EXE}")
  set(props "")
  foreach(p IN LISTS ZV_PROPERTIES)
    zv_quote(q "${p}")
    string(APPEND props " ${q}")
  endforeach()
  string(APPEND script "add_test(${qname} ${qexe} ${qfilter})\n"
    "set_tests_properties(${qname} PROPERTIES COST ${cost}${props})\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# The listing: "Suite." lines (a comment may follow, for typed suites), then
# the suite's tests indented by two spaces (a comment may follow, for values).
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    math(EXPR suites "${suites} + 1")
    set(suite_${suites} "${CMAKE_MATCH_1}")
    set(tests_${suites} "")
  elseif(line MATCHES "^  ([^ ]+)" AND suites GREATER 0)
    list(APPEND tests_${suites} "${CMAKE_MATCH_1}")
  endif()
endforeach()

foreach(i RANGE 1 ${suites})
  if(suites EQUAL 0)
    break()
  endif()
  set(suite "${suite_${i}}")
  set(alone "")
  set(together "")
  foreach(test IN LISTS tests_${i})
    # (ctest reads this without a policy version: no IN_LIST.)
    list(FIND ZV_OWN_PROCESS "${suite}" whole)
    list(FIND ZV_OWN_PROCESS "${suite}.${test}" one)
    if(whole GREATER -1 OR one GREATER -1)
      list(APPEND alone "${suite}.${test}")
    else()
      list(APPEND together "${suite}.${test}")
    endif()
  endforeach()
  foreach(test IN LISTS alone)
    zv_emit("${ZV_NAME}/${test}" "${test}" 1)
  endforeach()
  list(LENGTH together count)
  if(count GREATER 0)
    # Those named on their own leave the suite's process.
    set(filter "${suite}.*")
    if(alone)
      list(JOIN alone ":" excluded)
      string(APPEND filter "-${excluded}")
    endif()
    # Larger suites start first, until ctest has measured costs of its own.
    zv_emit("${ZV_NAME}/${suite}" "${filter}" ${count})
  endif()
endforeach()

file(WRITE "${ZV_OUT}" "${script}")
