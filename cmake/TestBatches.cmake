# Run by CTest before the tests of one test program (see ledgrin_test_batches): lists the
# program's tests and writes the CTest file that runs them in batches, one process a batch.
#
# Starting a test program costs more than most of its tests (an application object, the fonts,
# the engine; more under the sanitizers), so a batch is a whole test suite, run by
# --gtest_filter=<Suite>.*, and suites of quick tests only (none named in the costs) share a batch,
# in the listing's order, while it is expected to take no more than BATCH_SECONDS. A suite whose
# tests are expected to take longer than that is cut into parts of whole tests, so that the long
# ones spread over the cores. The expected seconds
# come from tests/test-costs.txt (tests not named there count as quick); CTest starts the batches
# dearest first. Each batch writes its results as JSON into the results folder (a folder per program), which
# tools/test-summary.py reads for the count of tests and the names of those that failed.
#
# The limits end hangs, never a slow test that works: each test of a batch may take TEST_MARGIN
# times the expected seconds of the batch's dearest test, and never less than TEST_SECONDS, one
# limit for all its tests, passed in LEDGRIN_TEST_SECONDS (tests/common/TestWatch.h ends the test
# that runs longer, naming it); the batch as a whole, for a hang before or after its tests, that
# limit and TEST_MARGIN times the seconds of all of them, counting one for each.
#
# Input variables: TEST_EXECUTABLE, AREA (the name the batches start with), CTEST_FILE, COSTS_FILE,
# RESULTS_DIR, TEST_SECONDS (the least limit of one test), TEST_MARGIN, BATCH_SECONDS (where a
# suite is cut, and quick suites share a batch up to) and ENVIRONMENT (a list of NAME=value).

# add_batch(<name> <filter> <tests> <expected seconds> <expected seconds of the dearest test>):
# the batch's cost adds a second for the program's start.
function(add_batch name filter count seconds dearest)
  string(REPLACE "${AREA}/" "" file_name "${name}")
  string(MAKE_C_IDENTIFIER "${file_name}" file_name)
  math(EXPR test_limit "${TEST_MARGIN} * ${dearest}")
  if(test_limit LESS TEST_SECONDS)
    set(test_limit ${TEST_SECONDS})
  endif()
  math(EXPR timeout "${test_limit} + ${TEST_MARGIN} * (${seconds} + ${count}) + 60")
  math(EXPR cost "${seconds} + 1")
  set(environment ${ENVIRONMENT} "LEDGRIN_TEST_SECONDS=${test_limit}")
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==] "
    "[==[--gtest_output=json:${RESULTS_DIR}/${AREA}/${file_name}.json]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES COST ${cost} TIMEOUT ${timeout} "
    "ENVIRONMENT [==[${environment}]==])\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

# add_pack(): one batch for the quick suites in `pack`, each test expected to take a second (the
# costs name every test that took two), named <first suite>..<last suite> where it holds more than
# one suite.
macro(add_pack)
  if(pack)
    list(LENGTH pack pack_suites)
    list(GET pack 0 pack_first)
    if(pack_suites EQUAL 1)
      add_batch("${AREA}/${pack_first}" "${pack_first}.*" ${pack_count} ${pack_count} 1)
    else()
      list(GET pack -1 pack_last)
      list(TRANSFORM pack APPEND ".*")
      list(JOIN pack ":" filter)
      add_batch("${AREA}/${pack_first}..${pack_last}" "${filter}" ${pack_count} ${pack_count} 1)
    endif()
  endif()
  set(pack)
  set(pack_count 0)
endmacro()

# A function, so that nothing of one program's list is left for the next.
function(write_batches)
  execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                  TIMEOUT 120
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not list the tests of ${TEST_EXECUTABLE} (${status}):\n${listing}${errors}")
  endif()

  # The expected seconds of the slow tests of this program (whole seconds; the rest count as none).
  if(EXISTS "${COSTS_FILE}")
    file(STRINGS "${COSTS_FILE}" cost_lines REGEX "^${AREA} ")
    foreach(line ${cost_lines})
      if(line MATCHES "^[^ ]+ ([^ ]+) ([0-9]+)$")
        set("cost_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
      endif()
    endforeach()
  endif()

  # The listing: a suite line ("Suite." or "Prefix/Suite/0.  # TypeParam = ...") then its tests,
  # indented ("  Name" or "  Name/0  # GetParam() = ...").
  # Brackets and semicolons, which only parameter values hold, would split CMake's lists wrongly.
  string(REGEX REPLACE "[][;]" "_" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  foreach(line ${lines})
    if(line MATCHES "^([^ ]+)\\.( *#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set("tests_${suite}")
    elseif(line MATCHES "^  ([^ ]+)" AND DEFINED suite)
      list(APPEND "tests_${suite}" "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  set(script "")
  set(pack)
  set(pack_count 0)
  foreach(suite ${suites})
    # The tests of a parameterised suite that share a value ("Name/A4P") come together, in the
    # order the values are first listed, so that a part holds them all: they often share what is
    # costly to make, and the test program keeps it from one test of the value to the next.
    set(values)
    foreach(test ${tests_${suite}})
      string(REGEX MATCH "/[^/]+$" value "${test}")
      list(APPEND values "=${value}")
    endforeach()
    set(firsts ${values})
    list(REMOVE_DUPLICATES firsts)
    set(ordered)
    foreach(first ${firsts})
      set(index 0)
      foreach(value ${values})
        if(value STREQUAL first)
          list(GET tests_${suite} ${index} test)
          list(APPEND ordered "${test}")
        endif()
        math(EXPR index "${index} + 1")
      endforeach()
    endforeach()
    # Parts of at most BATCH_SECONDS, in that order; a longer test makes a part alone.
    set(parts)
    set(part)
    set(part_seconds 0)
    set(part_dearest 0)
    foreach(test ${ordered})
      set(seconds 0)
      if(DEFINED "cost_${suite}.${test}")
        set(seconds "${cost_${suite}.${test}}")
      endif()
      math(EXPR after "${part_seconds} + ${seconds}")
      if(part AND after GREATER BATCH_SECONDS)
        list(JOIN part ":" filter)
        list(LENGTH part count)
        list(APPEND parts "${filter}|${count}|${part_seconds}|${part_dearest}")
        set(part)
        set(after ${seconds})
        set(part_dearest 0)
      endif()
      list(APPEND part "${suite}.${test}")
      set(part_seconds ${after})
      if(seconds GREATER part_dearest)
        set(part_dearest ${seconds})
      endif()
    endforeach()
    list(LENGTH part count)
    if(NOT parts AND part_seconds EQUAL 0 AND count LESS BATCH_SECONDS)
      # A quick suite shares its program's start with the next ones, each test counted a second.
      math(EXPR after "${pack_count} + ${count}")
      if(after GREATER BATCH_SECONDS)
        add_pack()
      endif()
      list(APPEND pack "${suite}")
      math(EXPR pack_count "${pack_count} + ${count}")
      continue()
    endif()
    if(NOT parts)
      add_batch("${AREA}/${suite}" "${suite}.*" ${count} ${part_seconds} ${part_dearest})
      continue()
    endif()
    list(JOIN part ":" filter)
    list(APPEND parts "${filter}|${count}|${part_seconds}|${part_dearest}")
    set(number 0)
    foreach(entry ${parts})
      math(EXPR number "${number} + 1")
      string(REPLACE "|" ";" fields "${entry}")
      list(GET fields 0 filter)
      list(GET fields 1 count)
      list(GET fields 2 seconds)
      list(GET fields 3 dearest)
      add_batch("${AREA}/${suite}/${number}" "${filter}" ${count} ${seconds} ${dearest})
    endforeach()
  endforeach()
  add_pack()

  file(WRITE "${CTEST_FILE}" "${script}")
endfunction()

write_batches()
