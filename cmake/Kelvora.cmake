# Helpers that every folder uses to declare its targets, so flags, the shared
# precompiled header and unity batching stay the same everywhere.

set(KV_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# One precompiled header of Qt and standard headers (never project headers),
# reused by every target so two cores compile it once.
add_library(kv_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_link_libraries(kv_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
target_compile_options(kv_pch PRIVATE ${KV_WARNINGS})
target_precompile_headers(kv_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/pch.h)
set_target_properties(kv_pch PROPERTIES AUTOMOC OFF)

function(kv_common_target target)
  target_compile_options(${target} PRIVATE ${KV_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  # Every target sees the same Qt modules so the precompiled header stays valid.
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
  target_precompile_headers(${target} REUSE_FROM kv_pch)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  if(KV_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
  endif()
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

# kv_add_test(<name> SOURCES ... [DEPS ...] [DATABASE] [LABELS ...])
#   A GoogleTest executable registered with ctest. DATABASE marks tests that
#   need the throw-away cluster the test script starts.
function(kv_add_test name)
  if(NOT KV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "DATABASE" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kv_common_target(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kv_testsupport kv_testmain GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen;TZ=America/Sao_Paulo;KV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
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

# kv_add_benchmark(<name> SOURCES ... [DEPS ...])
#   Built with everything else, never run by ctest.
function(kv_add_benchmark name)
  if(NOT KV_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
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
#   One test executable <prefix>_<file> per tests/*_test.cpp of the calling
#   folder. Every one may use the database (it costs nothing when unused).
function(kv_folder_tests prefix)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  foreach(t IN LISTS tests)
    get_filename_component(stem ${t} NAME_WE)
    string(REGEX REPLACE "_test$" "" stem ${stem})
    kv_add_test(${prefix}_${stem} SOURCES ${t} DEPS ${ARG_DEPS} DATABASE)
  endforeach()
endfunction()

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
