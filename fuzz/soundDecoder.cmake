ks_fuzzer(soundDecoder_fuzz ${CMAKE_CURRENT_LIST_DIR}/soundDecoder_fuzz.cpp DEPS mmedialib)

if(KS_BUILD_FUZZ)
  # The program that writes this fuzzer's seed corpus with the synthesiser;
  # built along with the fuzzer, run by hand.
  add_executable(soundDecoder_seeds ${CMAKE_CURRENT_LIST_DIR}/soundDecoder_seeds.cpp)
  target_compile_definitions(soundDecoder_seeds PRIVATE KS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(soundDecoder_seeds PRIVATE synth)
  add_dependencies(soundDecoder_fuzz soundDecoder_seeds)
endif()
