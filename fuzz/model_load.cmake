ks_fuzzer(model_load_fuzz ${CMAKE_CURRENT_LIST_DIR}/model_load_fuzz.cpp DEPS modellib)

if(KS_BUILD_FUZZ)
  # The program that writes this fuzzer's seed corpus from the test fixtures;
  # built along with the fuzzer, run by hand.
  add_executable(model_load_seeds ${CMAKE_CURRENT_LIST_DIR}/model_load_seeds.cpp)
  target_include_directories(model_load_seeds PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_dependencies(model_load_fuzz model_load_seeds)
endif()
