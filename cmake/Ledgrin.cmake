# Helpers that keep the per-folder CMake short: a folder's sources are globbed,
# so adding a file to a folder needs no CMake edit.

# ledgrin_library(<target> <folder> [PUBLIC deps...] [PRIVATE deps...])
# A folder without sources yet becomes an interface library carrying its deps.
function(ledgrin_library target folder)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       "${PROJECT_SOURCE_DIR}/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/${folder}/*.c")
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/${folder}")
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/${folder}")
    target_link_libraries(${target} INTERFACE ${ARG_PUBLIC} ${ARG_PRIVATE})
  endif()
endfunction()

# ledgrin_test(<name> <main: core|gui> <libraries...>)
# Builds tests/<name>/*.cpp with the shared test main into ledgrin_<name>_tests.
function(ledgrin_test name main)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target ledgrin_${name}_tests)
  add_executable(${target} ${sources} "${CMAKE_CURRENT_SOURCE_DIR}/common/main_${main}.cpp")
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${ARGN} ledgrin_test_support GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    LEDGRIN_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures"
    LEDGRIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
