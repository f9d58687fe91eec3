# Writes the program file's version header at every build: the project's version and, as its
# fourth part, the build number, which is the count of commits that lead to the checkout's
# HEAD (0 where the source is no git checkout). The header is rewritten only when the version
# changed, so an unchanged build compiles nothing again.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DPROJECT_VERSION=x.y.z -P ProgramVersion.cmake
set(build 0)
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-list --count HEAD
                  OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND count MATCHES "^[0-9]+$")
    set(build ${count})
  endif()
endif()
string(REGEX MATCHALL "[0-9]+" parts "${PROJECT_VERSION}")
list(APPEND parts 0 0 0)
list(SUBLIST parts 0 3 parts)
list(APPEND parts ${build})
list(JOIN parts "." version)
set(content "// Written by the build (cmake/ProgramVersion.cmake): the program file's version.\n#pragma once\n#define LEDGRIN_FILE_VERSION \"${version}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
