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
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kv_testsupport GTest::gtest GTest::gmock)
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
