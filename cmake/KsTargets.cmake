# Helpers that keep per-directory CMake files to one line each: sources are
# globbed, so adding a file never means editing a list.

# ks_library(NAME [DEPS target...]): a static library of every .cpp in the
# calling directory; headers are included as "NAME/file.h" from src/.
function(ks_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()  # a library folder that has no code yet
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  foreach(dep ${ARG_DEPS})
    # Sibling libraries may not exist yet while their folders are empty.
    if(TARGET ${dep} OR dep MATCHES "::" OR NOT dep MATCHES "^[a-z]+$")
      target_link_libraries(${name} PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

# ks_lighter_test_code(TARGET): in the RelWithDebInfo build (CI's), test code
# is compiled with -O1 and line tables only (-g1): full debug information and
# -O2 on template-heavy test files cost most of their compile time (a third
# of the whole build) and give the tests nothing; backtraces keep their file
# and line. The libraries under test keep their own flags.
function(ks_lighter_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1 -g1>)
endfunction()

# ks_test_suite(NAME [DEPS target...] [XVFB]): one GoogleTest executable of
# every *_test.cpp in the calling directory, each test registered with CTest.
function(ks_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  ks_lighter_test_code(${name})
  # Where tests find the repository's sources and the build's own outputs.
  target_compile_definitions(${name} PRIVATE KS_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KS_BUILD_DIR="${PROJECT_BINARY_DIR}")
  # The suite's name is its tests' label, so `ctest -L NAME` runs one suite
  # (make asan builds and runs only some).
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${name})
endfunction()

# ks_benchmark(NAME SOURCE [DEPS target...]): one Google Benchmark program.
function(ks_benchmark name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# ks_fuzzer(NAME SOURCE [DEPS target...]): one libFuzzer target with ASan/UBSan
# in the fuzz build; in the normal build the target joins the smoke driver
# that fuzz/CMakeLists.txt makes (fuzz/smokeDriver.cpp), one CTest test each.
function(ks_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT KS_BUILD_FUZZ)
    set_property(GLOBAL APPEND PROPERTY KS_FUZZ_SMOKE_TARGETS ${name})
    set_property(GLOBAL APPEND PROPERTY KS_FUZZ_SMOKE_SOURCES ${source})
    set_property(GLOBAL APPEND PROPERTY KS_FUZZ_SMOKE_DEPS ${ARG_DEPS})
    return()
  endif()
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY KS_FUZZERS ${name})
endfunction()
