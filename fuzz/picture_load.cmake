ks_fuzzer(picture_load_fuzz ${CMAKE_CURRENT_LIST_DIR}/picture_load_fuzz.cpp DEPS graphicslib)

if(KS_BUILD_FUZZ)
  # The program that writes this fuzzer's seed corpus from the test fixtures;
  # built along with the fuzzer, run by hand.
  add_executable(picture_load_seeds ${CMAKE_CURRENT_LIST_DIR}/picture_load_seeds.cpp
                 ${PROJECT_SOURCE_DIR}/tests/graphicslib/picture_fixtures.cpp)
  target_include_directories(picture_load_seeds PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(picture_load_seeds PRIVATE KS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(picture_load_seeds PRIVATE PNG::PNG JPEG::JPEG PkgConfig::WEBP)
  add_dependencies(picture_load_fuzz picture_load_seeds)
endif()
