# Shared build rules of the Torvan tree.

set(TORVAN_WARNINGS -Wall -Wextra)
# g++ 12 reports std::string assignments as overlapping copies in optimised builds (a known false
# positive of that release); the warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12 AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND TORVAN_WARNINGS -Wno-restrict)
endif()

if(TORVAN_FUZZ)
  # Everything is built with coverage so the fuzzers see into the libraries they drive.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(TORVAN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# torvan_library(<name> SOURCES ... [DEPS ...] [QT]) : one library per folder, target torvan_<name>.
function(torvan_library name)
  cmake_parse_arguments(ARG "QT;SHARED" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SHARED)
    add_library(torvan_${name} SHARED ${ARG_SOURCES})
  else()
    add_library(torvan_${name} STATIC ${ARG_SOURCES})
  endif()
  target_compile_options(torvan_${name} PRIVATE ${TORVAN_WARNINGS})
  target_include_directories(torvan_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(torvan_${name} PUBLIC ${ARG_DEPS})
  if(ARG_QT)
    set_target_properties(torvan_${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# torvan_test(<label> SOURCES ... LIBS ...) : one GoogleTest executable per folder, every case labelled.
function(torvan_test label)
  cmake_parse_arguments(ARG "QT" "NAME" "SOURCES;LIBS" ${ARGN})
  set(target test_${label})
  if(ARG_NAME)
    set(target ${ARG_NAME})
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${TORVAN_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} torvan_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
  # The source tree also for a test binary started by hand (ctest sets TORVAN_SOURCE_DIR too).
  target_compile_definitions(${target} PRIVATE TORVAN_SOURCE_TREE="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} ENVIRONMENT "TORVAN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# torvan_fuzzer(<name> SOURCE <file> LIBS ... CORPUS <dir> LABEL <label>)
# Always builds a replay test that runs the target over its seed corpus; with TORVAN_FUZZ a libFuzzer binary too.
function(torvan_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS;LABEL" "LIBS" ${ARGN})
  add_executable(replay_${name} ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
  target_compile_options(replay_${name} PRIVATE ${TORVAN_WARNINGS})
  target_link_libraries(replay_${name} PRIVATE ${ARG_LIBS})
  add_test(NAME fuzz_replay_${name} COMMAND replay_${name} ${ARG_CORPUS})
  set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS "${ARG_LABEL};fuzz")
  if(TORVAN_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCE})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  endif()
endfunction()

# torvan_bench(<name> SOURCES ... LIBS ...)
function(torvan_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_compile_options(bench_${name} PRIVATE ${TORVAN_WARNINGS})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
