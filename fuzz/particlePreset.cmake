ks_fuzzer(particlePreset_fuzz ${CMAKE_CURRENT_LIST_DIR}/particlePreset_fuzz.cpp DEPS kscommon)

if(KS_BUILD_FUZZ)
  # The program that writes this fuzzer's seed corpus (a preset of each
  # version); built along with the fuzzer, run by hand when the layout changes:
  #   build-fuzz/fuzz/particlePreset_seeds [DIRECTORY]
  add_executable(particlePreset_seeds ${CMAKE_CURRENT_LIST_DIR}/particlePreset_seeds.cpp)
  target_include_directories(particlePreset_seeds PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(particlePreset_seeds PRIVATE KS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(particlePreset_seeds PRIVATE kscommon)
  add_dependencies(particlePreset_fuzz particlePreset_seeds)
endif()
