# Run by CTest before the tests of one test program (see ledgrin_test_batches): lists the
# program's tests and writes the CTest file that runs them in batches, one process a batch.
#
# Starting a test program costs more than most of its tests (an application object, the fonts,
# the engine; more under the sanitizers), so a batch is a whole test suite, run by
# --gtest_filter=<Suite>.*. A suite whose tests are expected to take longer than the batch limit is
# cut into parts of whole tests, so that the long ones spread over the cores. The expected seconds
# come from tests/test-costs.txt (tests not named there count as quick); CTest starts the batches
# dearest first. Each batch writes its results as JSON into the results folder (a folder per program), which
# tools/test-summary.py reads for the count of tests and the names of those that failed.
#
# Input variables: TEST_EXECUTABLE, AREA (the name the batches start with), CTEST_FILE, COSTS_FILE,
# RESULTS_DIR, TEST_TIMEOUT (seconds one test may take), BATCH_SECONDS (the batch limit) and
# ENVIRONMENT (a list of NAME=value).

# add_batch(<name> <filter> <tests> <expected seconds>): the batch's cost adds a second for the
# program's start.
function(add_batch name filter count seconds)
  string(REPLACE "${AREA}/" "" file_name "${name}")
  string(MAKE_C_IDENTIFIER "${file_name}" file_name)
  math(EXPR timeout "${TEST_TIMEOUT} * ${count} + 60")
  math(EXPR cost "${seconds} + 1")
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==] "
    "[==[--gtest_output=json:${RESULTS_DIR}/${AREA}/${file_name}.json]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES COST ${cost} TIMEOUT ${timeout} "
    "ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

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
  foreach(suite ${suites})
    # Parts of at most BATCH_SECONDS, in the listing's order; a longer test makes a part alone.
    set(parts)
    set(part)
    set(part_seconds 0)
    foreach(test ${tests_${suite}})
      set(seconds 0)
      if(DEFINED "cost_${suite}.${test}")
        set(seconds "${cost_${suite}.${test}}")
      endif()
      math(EXPR after "${part_seconds} + ${seconds}")
      if(part AND after GREATER BATCH_SECONDS)
        list(JOIN part ":" filter)
        list(LENGTH part count)
        list(APPEND parts "${filter}|${count}|${part_seconds}")
        set(part)
        set(after ${seconds})
      endif()
      list(APPEND part "${suite}.${test}")
      set(part_seconds ${after})
    endforeach()
    list(LENGTH part count)
    if(NOT parts)
      add_batch("${AREA}/${suite}" "${suite}.*" ${count} ${part_seconds})
      continue()
    endif()
    list(JOIN part ":" filter)
    list(APPEND parts "${filter}|${count}|${part_seconds}")
    set(number 0)
    foreach(entry ${parts})
      math(EXPR number "${number} + 1")
      string(REPLACE "|" ";" fields "${entry}")
      list(GET fields 0 filter)
      list(GET fields 1 count)
      list(GET fields 2 seconds)
      add_batch("${AREA}/${suite}/${number}" "${filter}" ${count} ${seconds})
    endforeach()
  endforeach()

  file(WRITE "${CTEST_FILE}" "${script}")
endfunction()

write_batches()
