# Helpers that keep the per-folder CMake short: a folder's sources are globbed,
# so adding a file to a folder needs no CMake edit.

# Compile time goes mostly to parsing the same headers again and again. Two remedies, both on by
# default: the standard library, Qt and GoogleTest headers are precompiled once per target, and
# each target's sources are compiled in batches (unity builds). A source that cannot share a batch
# is named after UNITY_EXCLUDE where its target is made.
option(LEDGRIN_PCH "Precompile the standard library, Qt and GoogleTest headers per target" ON)
option(LEDGRIN_UNITY "Compile each target's sources in batches" ON)
# Sixteen sources a batch compile in 60% of the time two batches of eight take (the same
# templates are made and optimised once, not twice); more gain nothing and leave fewer batches
# to share the cores. Not a cache setting: a build folder made before would keep its own, and the
# compiler cache could not serve a fresh clone from it.
unset(LEDGRIN_UNITY_BATCH_SIZE CACHE)
set(LEDGRIN_UNITY_BATCH_SIZE 16)
# clang's precompiled header names the files it was made of by their absolute paths, the header
# in the build folder among them, and reads them again when used. Made with every file inside it
# and without their times, a header the compiler cache made in another clone serves this one,
# though that clone be gone (tools/cached-compile.sh names the header relative to the build folder).
if(LEDGRIN_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp" "SHELL:-Xclang -fmodules-embed-all-files")
endif()
# In a batch every source is an included file, and GCC warns of anonymous-namespace types used
# by classes with external linkage in included files; in a source of its own that is fine.
if(LEDGRIN_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# ledgrin_sources(<target> <sources...> [UNITY_EXCLUDE file names...])
# Adds the sources to the target, the C++ ones in batches. CMake's own unity files include each
# source by its absolute path, which makes every checkout compile something else; these batches
# name the sources relative to the top folder (found through the target's include root, which
# links the target's own folders), so the compiler cache serves a fresh clone in another folder.
function(ledgrin_sources target)
  cmake_parse_arguments(ARG "" "" "UNITY_EXCLUDE" ${ARGN})
  set(batched)
  set(alone)
  foreach(source ${ARG_UNPARSED_ARGUMENTS})
    get_filename_component(name "${source}" NAME)
    if(LEDGRIN_UNITY AND source MATCHES "\\.cpp$" AND NOT name IN_LIST ARG_UNITY_EXCLUDE)
      list(APPEND batched "${source}")
    else()
      list(APPEND alone "${source}")
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    target_sources(${target} PRIVATE ${ARG_UNPARSED_ARGUMENTS})
    return()
  endif()
  # Batches of the configured size; the file is rewritten only when its list changes.
  set(batches)
  set(content "")
  set(size 0)
  list(GET batched -1 last)
  foreach(source ${batched})
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${source}")
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR size "${size} + 1")
    if(size EQUAL LEDGRIN_UNITY_BATCH_SIZE OR source STREQUAL last)
      list(LENGTH batches index)
      set(batch "${CMAKE_CURRENT_BINARY_DIR}/batches/${target}-${index}.cpp")
      file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}" @ONLY)
      list(APPEND batches "${batch}")
      set(content "")
      set(size 0)
    endif()
  endforeach()
  # The batched sources stay listed, for editors, but are compiled through their batch only.
  set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batched} ${alone} ${batches})
endfunction()

# The headers precompiled for code above the platform layer: the standard library and Qt Core.
set(LEDGRIN_PCH_CORE
    <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory> <optional>
    <set> <string> <unordered_map> <utility> <vector>
    <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QList> <QString> <QStringList>
    <QVariant>)
# The platform's graphics code also uses Qt Gui; its window and printing code Qt Widgets too.
set(LEDGRIN_PCH_QT_GUI ${LEDGRIN_PCH_CORE} <QGuiApplication> <QImage> <QPainter>)
set(LEDGRIN_PCH_QT_WIDGETS ${LEDGRIN_PCH_QT_GUI} <QApplication> <QWidget>)
# Test programs add GoogleTest; those with a GUI application also Qt's test module.
set(LEDGRIN_PCH_TEST_CORE ${LEDGRIN_PCH_CORE} <gtest/gtest.h> <gmock/gmock.h> <QTemporaryDir>)
set(LEDGRIN_PCH_TEST_GUI ${LEDGRIN_PCH_QT_WIDGETS} <gtest/gtest.h> <gmock/gmock.h> <QTemporaryDir> <QTest>)

# ledgrin_precompile(<target> <header list>)
function(ledgrin_precompile target)
  if(LEDGRIN_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# ledgrin_share_precompiled(<target> <kind>)
# Gives the target the precompiled headers of its kind (CORE, QT_GUI, QT_WIDGETS, TEST_CORE,
# TEST_GUI), made once for every target of that kind by a target of their own,
# ledgrin_pch_<kind>: a build compiles five headers, not one per library and test program. That
# target links what the headers need and compiles as the targets of its kind do: the test
# options for the tests' kinds, and the fuzzer's hooks for the libraries' where the fuzz targets
# are built (fuzz/CMakeLists.txt). A target may define more macros than its kind's, as long as the
# headers do not read them (-Winvalid-pch, an error with the warnings, says so if they do).
set(LEDGRIN_PCH_CORE_LINKS Qt6::Core)
set(LEDGRIN_PCH_QT_GUI_LINKS Qt6::Gui)
set(LEDGRIN_PCH_QT_WIDGETS_LINKS Qt6::Widgets)
set(LEDGRIN_PCH_TEST_CORE_LINKS Qt6::Core GTest::gtest GTest::gmock)
set(LEDGRIN_PCH_TEST_GUI_LINKS Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
function(ledgrin_share_precompiled target kind)
  if(NOT LEDGRIN_PCH)
    return()
  endif()
  string(TOLOWER "ledgrin_pch_${kind}" holder)
  if(NOT TARGET ${holder})
    set(source "${CMAKE_BINARY_DIR}/generated/precompiled.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Compiled only to make the precompiled headers of its kind.\n")
    add_library(${holder} OBJECT "${source}")
    target_link_libraries(${holder} PRIVATE ${LEDGRIN_PCH_${kind}_LINKS})
    if(kind MATCHES "^TEST_")
      target_compile_options(${holder} PRIVATE ${LEDGRIN_TEST_OPTIONS})
    endif()
    target_precompile_headers(${holder} PRIVATE ${LEDGRIN_PCH_${kind}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

# ledgrin_precompile_like(<target> <other target>)
# Programs of one source each share the precompiled headers of the first of their kind; their
# compile options must match it.
function(ledgrin_precompile_like target other)
  if(LEDGRIN_PCH)
    target_precompile_headers(${target} REUSE_FROM ${other})
  endif()
endfunction()

# Includes name their folder from the top (report/device/QRPrinter.h). The top folder itself is on
# no include path: each target gets an include root in the build folder that links only its own
# folders and those of the project libraries it links, directly or through their public links, so
# that an include of a folder the layering keeps out fails to compile. The roots are linked once
# the whole project has been read (ledgrin_link_include_roots at the end of the top CMakeLists.txt),
# for a library a target links may be made after it.

# ledgrin_opened_library(<target> PUBLIC|PRIVATE <macro> <library file> <include dirs...>)
# For a library the target opens on first use (platform/rtl/RuntimeLibrary.h) rather than links:
# the target gets its headers only, PUBLIC when the target's own headers include them, and
# <macro> defined as the name the library is installed under for programs to run with: the soname
# of <library file>, the file a link would take.
function(ledgrin_opened_library target scope macro library)
  # readelf translates its labels ("Library soname" reads otherwise on a Japanese desktop): it runs
  # in the C locale, and the soname is found by the entry's tag, which no language changes.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=LANGUAGE LC_ALL=C "${CMAKE_READELF}" -d "${library}"
                  OUTPUT_VARIABLE dynamic ERROR_QUIET)
  string(REGEX MATCH "\\(SONAME\\)[^[\n]*\\[([^]\n]+)\\]" found "${dynamic}")
  set(soname "${CMAKE_MATCH_1}")
  if(NOT soname)
    message(FATAL_ERROR "${library} names no soname for ${macro}")
  endif()
  target_include_directories(${target} SYSTEM ${scope} ${ARGN})
  target_compile_definitions(${target} PRIVATE "${macro}=\"${soname}\"")
endfunction()

# ledgrin_link_as_program(<target>)
# Links an executable as the program is linked. At a fixed address, it has none of its own
# relative relocations to apply at start (its code stays position independent, as Qt requires).
# The C++ runtime and Qt are named first: the loader looks each symbol of every library up in the
# libraries in the order the program names them, and the type information of the program's
# thousands of classes and most symbols of Qt's own libraries are found there at once rather than
# after the PDF, XML and picture libraries. The sanitizer runtime must come first of all, so the
# sanitizer build keeps the linker's order.
function(ledgrin_link_as_program target)
  target_link_options(${target} PRIVATE -no-pie)
  if(NOT LEDGRIN_SANITIZE)
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed" -lstdc++
      "$<TARGET_LINKER_FILE:Qt6::Core>" "$<TARGET_LINKER_FILE:Qt6::Gui>" "$<TARGET_LINKER_FILE:Qt6::Widgets>"
      "LINKER:--pop-state")
  endif()
endfunction()

# ledgrin_include_folders(<target> <folders...>)
# Names the folders, from the top, that hold the target's own code.
function(ledgrin_include_folders target)
  set_property(TARGET ${target} PROPERTY LEDGRIN_FOLDERS ${ARGN})
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    set_property(GLOBAL APPEND PROPERTY LEDGRIN_ROOTED_TARGETS ${target})
  endif()
endfunction()

# ledgrin_link_include_roots(): gives every target that compiles something its include root.
function(ledgrin_link_include_roots)
  get_property(targets GLOBAL PROPERTY LEDGRIN_ROOTED_TARGETS)
  foreach(target ${targets})
    ledgrin_link_include_root(${target})
  endforeach()
endfunction()

# ledgrin_link_include_root(<target>)
function(ledgrin_link_include_root target)
  get_target_property(folders ${target} LEDGRIN_FOLDERS)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen)
  while(pending)
    list(POP_FRONT pending dep)
    if(NOT TARGET "${dep}" OR dep IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${dep})
    get_target_property(dep_folders ${dep} LEDGRIN_FOLDERS)
    if(dep_folders)
      list(APPEND folders ${dep_folders})
      # Its public links only: a private one is wrapped in $<LINK_ONLY:...> and no target name.
      get_target_property(dep_links ${dep} INTERFACE_LINK_LIBRARIES)
      if(dep_links)
        list(APPEND pending ${dep_links})
      endif()
    endif()
  endwhile()
  list(REMOVE_DUPLICATES folders)
  list(SORT folders)
  # Made anew at every configure, so that a link dropped from the CMake files leaves the root.
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  file(REMOVE_RECURSE "${root}")
  set(linked)
  foreach(folder ${folders})
    # A folder inside one linked already comes with it (sorted, the outer one comes first).
    set(inside FALSE)
    foreach(outer ${linked})
      string(FIND "${folder}/" "${outer}/" at)
      if(at EQUAL 0)
        set(inside TRUE)
      endif()
    endforeach()
    if(inside)
      continue()
    endif()
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
    list(APPEND linked ${folder})
  endforeach()
  target_include_directories(${target} PRIVATE "${root}")
endfunction()

# ledgrin_library(<target> <folder> [QT_GUI|QT_WIDGETS] [SUBFOLDERS names...] [LAYERS names...]
#                 [PUBLIC deps...] [PRIVATE deps...] [UNITY_EXCLUDE file names...])
# A folder without sources yet becomes an interface library carrying its deps. QT_GUI and
# QT_WIDGETS mark the platform folders whose code names Qt's GUI classes; only they get those
# headers precompiled. SUBFOLDERS names the folder's subfolders whose sources the library takes
# too: folders that use one another both ways make one library. LAYERS names such subfolders
# bottom up, each including only itself and those before it (tools/check-includes.py holds them
# to it). A folder with sources of its own is the library's folder with all below it; one without
# (the engine's) lends only the named subfolders, for another library lives beside them.
function(ledgrin_library target folder)
  cmake_parse_arguments(ARG "QT_GUI;QT_WIDGETS" "" "SUBFOLDERS;LAYERS;PUBLIC;PRIVATE;UNITY_EXCLUDE" ${ARGN})
  set(patterns "${PROJECT_SOURCE_DIR}/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/${folder}/*.c")
  foreach(sub ${ARG_SUBFOLDERS} ${ARG_LAYERS})
    list(APPEND patterns "${PROJECT_SOURCE_DIR}/${folder}/${sub}/*.cpp" "${PROJECT_SOURCE_DIR}/${folder}/${sub}/*.c")
  endforeach()
  file(GLOB own_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp" "${PROJECT_SOURCE_DIR}/${folder}/*.c")
  set(folders "${folder}")
  set(subfolders ${ARG_SUBFOLDERS} ${ARG_LAYERS})
  if(subfolders AND NOT own_sources)
    list(TRANSFORM subfolders PREPEND "${folder}/" OUTPUT_VARIABLE folders)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(sources)
    add_library(${target} STATIC)
    ledgrin_sources(${target} ${sources} UNITY_EXCLUDE ${ARG_UNITY_EXCLUDE})
    target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    if(ARG_QT_WIDGETS)
      ledgrin_share_precompiled(${target} QT_WIDGETS)
    elseif(ARG_QT_GUI)
      ledgrin_share_precompiled(${target} QT_GUI)
    else()
      ledgrin_share_precompiled(${target} CORE)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_PUBLIC} ${ARG_PRIVATE})
  endif()
  ledgrin_include_folders(${target} ${folders})
endfunction()

# The test programs' own code needs no optimisation for line-by-line checks, and most of a test
# program's compile time went to optimising the test bodies and GoogleTest's macros (a quarter of
# it even at -O1); the libraries under test keep their build's level. Unoptimised, the sanitizers
# check every access of the tests as written.
set(LEDGRIN_TEST_OPTIONS -O0)

# ledgrin_test(<name> <main: core|gui|engine> <libraries...> [UNITY_EXCLUDE file names...])
# Builds tests/<name>/*.cpp with the shared test main into ledgrin_<name>_tests.
# The paths of the checkout live in the test support library only, so that what is compiled
# here is the same in every checkout and the compiler cache serves a fresh clone.
function(ledgrin_test name main)
  cmake_parse_arguments(ARG "" "" "UNITY_EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
  if(NOT sources)
    return()
  endif()
  set(target ledgrin_${name}_tests)
  add_executable(${target})
  ledgrin_sources(${target} ${sources} "${CMAKE_CURRENT_SOURCE_DIR}/common/main_${main}.cpp"
                  UNITY_EXCLUDE ${ARG_UNITY_EXCLUDE})
  target_link_libraries(${target} PRIVATE ${ARG_UNPARSED_ARGUMENTS} ledgrin_test_support GTest::gtest GTest::gmock)
  target_compile_options(${target} PRIVATE ${LEDGRIN_TEST_OPTIONS})
  # The helpers of every test folder; the product's folders come with what the program links.
  ledgrin_include_folders(${target} tests)
  if(main STREQUAL "core")
    ledgrin_share_precompiled(${target} TEST_CORE)
  else()
    target_link_libraries(${target} PRIVATE Qt6::Widgets Qt6::Test ledgrin_qt_glyph_memory)
    ledgrin_share_precompiled(${target} TEST_GUI)
  endif()
  ledgrin_test_batches(${target} ${name})
endfunction()

# The limits on the tests' time end hangs (see cmake/TestBatches.cmake): each test of a batch may
# take thirty times the seconds tests/test-costs.txt expects of the batch's slowest test, and at
# least five minutes. The costs are
# measured with the tests two a core, the build machine otherwise quiet; a machine several times
# slower, its cores shared with other work, still runs every test well within its limit. A batch
# is cut where its tests are expected to take longer than BATCH_SECONDS together.
set(LEDGRIN_TEST_SECONDS 300)
set(LEDGRIN_TEST_MARGIN 30)
set(LEDGRIN_BATCH_SECONDS 20)
# glibc takes the memory of every test process, and of the readers and converters it starts, in
# huge pages where the kernel gives them on request. A page of 300 dpi is 70 MB, touched a 4 KB
# page at a time otherwise: the kernel's faults were two fifths of the tests' time.
set(LEDGRIN_TEST_MEMORY GLIBC_TUNABLES=glibc.malloc.hugetlb=1)
set(LEDGRIN_TEST_RESULTS "${CMAKE_BINARY_DIR}/test-results")
set(LEDGRIN_TEST_BATCHES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/TestBatches.cmake")

# ledgrin_test_batches(<target> <area>)
# Registers the program's tests with CTest in batches named <area>/<suite>: listed when CTest
# starts (the program must be built by then), and listed again once the program, the cost file, the
# listing script or these settings are newer than the list. One test runs alone through the
# program itself: tests/ledgrin_<area>_tests --gtest_filter=Suite.Name.
# The batches run on a plain desktop, in the C locale with UTF-8 texts, whatever the caller's: the
# system translates what the tests read of it (Qt's dialogs, font names, the tools' messages), and
# the tests named DesktopLanguage run again on a Japanese desktop (tests/CMakeLists.txt).
function(ledgrin_test_batches target area)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(costs "${PROJECT_SOURCE_DIR}/tests/test-costs.txt")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT
"set(TEST_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])
set(CTEST_FILE [==[${base}_batches.cmake]==])
if(EXISTS \"\${TEST_EXECUTABLE}\")
  if(NOT EXISTS \"\${CTEST_FILE}\" OR \"\${TEST_EXECUTABLE}\" IS_NEWER_THAN \"\${CTEST_FILE}\"
     OR [==[${costs}]==] IS_NEWER_THAN \"\${CTEST_FILE}\"
     OR [==[${LEDGRIN_TEST_BATCHES_SCRIPT}]==] IS_NEWER_THAN \"\${CTEST_FILE}\"
     OR \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN \"\${CTEST_FILE}\")
    set(AREA [==[${area}]==])
    set(COSTS_FILE [==[${costs}]==])
    set(RESULTS_DIR [==[${LEDGRIN_TEST_RESULTS}]==])
    set(TEST_SECONDS ${LEDGRIN_TEST_SECONDS})
    set(TEST_MARGIN ${LEDGRIN_TEST_MARGIN})
    set(BATCH_SECONDS ${LEDGRIN_BATCH_SECONDS})
    set(ENVIRONMENT QT_QPA_PLATFORM=offscreen LANGUAGE= LANG=C.UTF-8 LC_ALL=C.UTF-8 ${LEDGRIN_TEST_MEMORY})
    include([==[${LEDGRIN_TEST_BATCHES_SCRIPT}]==])
  endif()
  include(\"\${CTEST_FILE}\")
else()
  add_test(${area}_NOT_BUILT ${area}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
