# Helpers that every folder uses to declare its targets, so flags, the shared
# precompiled header and unity batching stay the same everywhere.

include(${CMAKE_CURRENT_LIST_DIR}/GTestFilters.cmake)

set(KV_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# One precompiled header of Qt and standard headers (never project headers),
# reused by every target so two cores compile it once.
add_library(kv_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_link_libraries(kv_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
target_compile_options(kv_pch PRIVATE ${KV_WARNINGS})
target_precompile_headers(kv_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch.h)
set_target_properties(kv_pch PROPERTIES AUTOMOC OFF)

# Test executables spend most of their compile time in gtest's and gmock's
# headers and in code generation they do not need: they get a precompiled
# header of their own that adds the test framework, and -O0 (the libraries
# they test keep the build's level). The expansion of the test macros is a
# third cheaper unoptimised, while the library code, -O0 makes larger and
# slower to compile.
set(KV_TEST_OPTIONS -O0)
if(KV_BUILD_TESTS)
  add_library(kv_test_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
  target_link_libraries(kv_test_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets GTest::gtest GTest::gmock)
  target_compile_options(kv_test_pch PRIVATE ${KV_WARNINGS} ${KV_TEST_OPTIONS})
  target_precompile_headers(kv_test_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch_test.h)
  set_target_properties(kv_test_pch PROPERTIES AUTOMOC OFF)
endif()

# moc follows the include path into every header a class's header includes,
# Qt's own among them, to collect their macros: that search is nineteen
# twentieths of its time, and none of our classes needs a macro from
# another header. The moc of every target runs without the include path;
# what moc then leaves out is Qt's hint to include a property type's own
# header, which the class's header brings in anyway.
get_target_property(KV_MOC Qt6::moc IMPORTED_LOCATION)
set(KV_MOC_SEM_CAMINHOS ${CMAKE_BINARY_DIR}/moc-sem-caminhos)
file(CONFIGURE OUTPUT ${KV_MOC_SEM_CAMINHOS} CONTENT [[#!/bin/sh
# Made by the configure step (cmake/Kelvora.cmake): moc without -I.
for a do
  shift
  case $a in -I*) ;; *) set -- "$@" "$a" ;; esac
done
exec "@KV_MOC@" "$@"
]] @ONLY)
file(CHMOD ${KV_MOC_SEM_CAMINHOS} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# kv_common_target(<target> [TEST])
#   Flags, include path, Qt and the precompiled header every target shares;
#   TEST takes the test executables' header and options instead.
function(kv_common_target target)
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE ${KV_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  # Every target sees the same Qt modules so the precompiled header stays valid.
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
  if(ARG_TEST)
    target_compile_options(${target} PRIVATE ${KV_TEST_OPTIONS})
    target_precompile_headers(${target} REUSE_FROM kv_test_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM kv_pch)
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${KV_MOC_SEM_CAMINHOS})
  if(KV_UNITY_BUILD)
    # Its unity batches are worked out with every other target's, once the
    # whole tree has added its sources (kv_unity_batches).
    if(ARG_TEST)
      set_target_properties(${target} PROPERTIES KV_UNITY_SIZE ${KV_TEST_BATCH_SIZE})
    else()
      set_target_properties(${target} PROPERTIES KV_UNITY_SIZE ${KV_UNITY_BATCH_SIZE})
    endif()
    set_property(GLOBAL APPEND PROPERTY KV_UNITY_TARGETS ${target})
  endif()
  # AUTOMOC is decided once the folder has added all its sources to the
  # target. A deferred call reads its arguments when it runs, so the target's
  # name goes in now.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL kv_automoc_if_needed [[${target}]])")
endfunction()

# AUTOMOC costs every target a moc run and the compilation of its moc file
# even when there is nothing to moc, so it is on only where a source, or the
# header beside a source, declares a meta-object or includes a moc file.
function(kv_automoc_if_needed target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(needed OFF)
  foreach(src IN LISTS sources)
    if(src MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} OUTPUT_VARIABLE src)
    cmake_path(REMOVE_EXTENSION src LAST_ONLY OUTPUT_VARIABLE stem)
    foreach(file IN ITEMS ${src} ${stem}.h ${stem}.hpp ${stem}_p.h)
      if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
        file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|#include [\"<](moc_[^\">]*|[^\">]*\\.moc)[\">]"
             LIMIT_COUNT 1)
        if(hits)
          set(needed ON)
          break()
        endif()
      endif()
    endforeach()
    if(needed)
      break()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC ${needed})
endfunction()

# kv_add_library(<name> SOURCES ... [DEPS ...])
#   A static library of one folder, named kv_<name>.
function(kv_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(kv_${name} STATIC ${ARG_SOURCES})
  kv_common_target(kv_${name})
  if(ARG_DEPS)
    target_link_libraries(kv_${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# kv_add_test(<name> SOURCES ... [DEPS ...] [DATABASE] [LABELS ...] [TIMEOUT s])
#   A GoogleTest executable of its own, registered with ctest. DATABASE marks
#   tests that need the throw-away cluster the test script starts. Folders
#   use kv_folder_tests instead: an executable per target costs a link.
function(kv_add_test name)
  if(NOT KV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "DATABASE" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  kv_test_executable(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS})
  set(options)
  if(ARG_DATABASE)
    list(APPEND options DATABASE)
  endif()
  kv_test_entry(${name} COMMAND ${name} LABELS ${ARG_LABELS} TIMEOUT ${ARG_TIMEOUT} ${options})
endfunction()

# kv_test_executable(<target> SOURCES ... [DEPS ...])
#   A test executable over the shared test main and helpers.
function(kv_test_executable target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  kv_common_target(${target} TEST)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} kv_testsupport kv_testmain GTest::gtest GTest::gmock)
endfunction()

# kv_test_entry(<name> COMMAND ... [DATABASE] [LABELS ...] [TIMEOUT s] [SOURCE file])
#   One ctest entry. SOURCE names the test file whose tests the command runs
#   out of a shared executable; the test main then checks that the command's
#   filter selected exactly that file's tests.
function(kv_test_entry name)
  cmake_parse_arguments(ARG "DATABASE" "TIMEOUT;SOURCE" "COMMAND;LABELS" ${ARGN})
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  set(env "QT_QPA_PLATFORM=offscreen;TZ=America/Sao_Paulo;KV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_SOURCE)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${ARG_SOURCE})
    list(APPEND env "KV_TEST_SOURCE=${rel}")
  endif()
  set(labels ${ARG_LABELS})
  if(ARG_DATABASE)
    list(APPEND labels database)
  endif()
  set(timeout 300)
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" LABELS "${labels}" TIMEOUT ${timeout})
endfunction()

# kv_test_paths(<target> <MACRO> <path> [<MACRO> <path> ...])
#   Paths a test target needs of other built files (the stand-in libraries it
#   loads, the programs it starts), as macros of a generated header
#   "CaminhosTeste.h" that only the test files using them include. Given on
#   the command line they would reach every file of the target, and a path
#   that differs between checkouts would keep the compiler cache from serving
#   any of them to another checkout.
function(kv_test_paths target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_caminhos)
  set(text "#pragma once\n// Made by the configure step (kv_test_paths in cmake/Kelvora.cmake).\n")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name value)
    string(APPEND text "#define ${name} \"${value}\"\n")
  endwhile()
  file(GENERATE OUTPUT ${dir}/CaminhosTeste.h CONTENT "${text}")
  target_include_directories(${target} PRIVATE ${dir})
endfunction()

# kv_add_benchmark(<name> SOURCES ... [DEPS ...])
#   Not part of the default build (the test command neither builds nor runs
#   them): scripts/bench builds the target "benchmarks", or those named.
if(KV_BUILD_BENCHMARKS)
  add_custom_target(benchmarks)
endif()
function(kv_add_benchmark name)
  if(NOT KV_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  add_dependencies(benchmarks ${name})
  kv_common_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# kv_folder_library(<name> [DEPS ...])
#   The library kv_<name> of every .cpp directly in the calling folder, so
#   several people can add files to one folder without editing its list.
function(kv_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    kv_add_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  endif()
endfunction()

# kv_folder_tests(<prefix> [DEPS ...])
#   One test executable <prefix>_tests of every tests/*_test.cpp of the
#   calling folder, and one ctest entry <prefix>_<file> per file that runs
#   that file's tests through a --gtest_filter. Every entry may use the
#   database (it costs nothing when unused).
function(kv_folder_tests prefix)
  if(NOT KV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(NOT tests)
    return()
  endif()
  set(exe ${prefix}_tests)
  kv_test_executable(${exe} SOURCES ${tests} DEPS ${ARG_DEPS})
  kv_gtest_filters(filters ${tests})
  foreach(t filter IN ZIP_LISTS tests filters)
    get_filename_component(stem ${t} NAME_WE)
    string(REGEX REPLACE "_test$" "" stem ${stem})
    kv_test_entry(${prefix}_${stem} COMMAND ${exe} --gtest_filter=${filter} SOURCE ${t} DATABASE)
  endforeach()
  # The filters come from the files' text: configure again when one changes.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tests})
endfunction()

# Unity batches. A unity batch compiles the inline code of Qt and the
# standard library once for all its files, which is most of what a file
# costs: batches of 32 library files take a third less than batches of 12,
# and 16 test files a quarter less than 8. Files of one batch share one
# file level and one anonymous namespace, where file-local helpers of the
# same name would clash: scripts/test-batches groups each target's files
# into batches of files that cannot see each other's names (no name in
# common, no macro of one that the other names, no "using namespace" that
# reaches the other, no header of one that declares the other's names), so
# no helper needs a name unique in its library. It works from the files as
# they are at configure time, for the whole tree in one run (universal-ctags
# reads every file once; its tags are kept between runs). Files marked
# SKIP_UNITY_BUILD_INCLUSION, those with a meta-object in the file itself,
# those that define a macro before an include and those it cannot read are
# compiled on their own.

# The system's interpreter where there is one: a version manager's shim on
# PATH costs more to start than the grouping itself.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 COMPONENTS Interpreter)
find_program(KV_CTAGS NAMES ctags-universal universal-ctags)
set(KV_UNITY_BATCH_SIZE 32 CACHE STRING "Library files compiled together in one unity batch (1: none)")
set(KV_TEST_BATCH_SIZE 16 CACHE STRING "Test files compiled together in one unity batch (1: none)")

# kv_unity_batches()
#   Called once, when the top-level folder is done: the batches of every
#   target kv_common_target registered, as UNITY_GROUP of its sources.
function(kv_unity_batches)
  get_property(targets GLOBAL PROPERTY KV_UNITY_TARGETS)
  set(plan "")
  foreach(target IN LISTS targets)
    get_target_property(size ${target} KV_UNITY_SIZE)
    if(size LESS 2)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(src IN LISTS sources)
      if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.cpp$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE file)
      get_source_file_property(skip ${file} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      if(NOT skip)
        string(APPEND plan "${target}\t${size}\t${file}\n")
      endif()
    endforeach()
  endforeach()
  if(NOT Python3_Interpreter_FOUND OR NOT KV_CTAGS)
    message(WARNING "python3 or universal-ctags is missing (scripts/install-deps installs them): "
                    "every file compiles on its own")
    return()
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/unity-plan.txt CONTENT "${plan}")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/test-batches
            --root ${PROJECT_SOURCE_DIR} --ctags ${KV_CTAGS} --cache ${CMAKE_BINARY_DIR}/unity-tags.cache
            --plan ${CMAKE_BINARY_DIR}/unity-plan.txt
    OUTPUT_VARIABLE listing ERROR_VARIABLE erro RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "scripts/test-batches failed:\n${erro}")
  endif()
  string(STRIP "${listing}" listing)
  string(REPLACE "\n" ";" lines "${listing}")
  set(batched)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([^\t]+)\t([^\t]+)\t([^\t]+)$")
      message(FATAL_ERROR "scripts/test-batches: unexpected line '${line}'")
    endif()
    if(CMAKE_MATCH_3 STREQUAL "-")
      set_source_files_properties(${CMAKE_MATCH_2} TARGET_DIRECTORY ${CMAKE_MATCH_1}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    else()
      set_source_files_properties(${CMAKE_MATCH_2} TARGET_DIRECTORY ${CMAKE_MATCH_1}
                                  PROPERTIES UNITY_GROUP b${CMAKE_MATCH_3})
      list(APPEND batched ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES batched)
  foreach(target IN LISTS batched)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endforeach()
  # The batches follow the files' text: configure again when one changes.
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/scripts/test-batches)
endfunction()
if(KV_UNITY_BUILD)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL kv_unity_batches)
endif()

# kv_folder_benchmarks(<prefix> [DEPS ...])
#   One benchmark executable per benchmarks/*_bench.cpp of the calling folder.
function(kv_folder_benchmarks prefix)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/benchmarks/*_bench.cpp)
  foreach(b IN LISTS benches)
    get_filename_component(stem ${b} NAME_WE)
    kv_add_benchmark(${prefix}_${stem} SOURCES ${b} DEPS ${ARG_DEPS} kv_testsupport)
  endforeach()
endfunction()

# Adds each named subfolder that has a CMakeLists.txt, in the order given.
macro(kv_subfolders)
  foreach(sub ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/CMakeLists.txt)
      add_subdirectory(${sub})
    endif()
  endforeach()
endmacro()
