ks_fuzzer(savegameLoad_fuzz ${CMAKE_CURRENT_LIST_DIR}/savegameLoad_fuzz.cpp DEPS ksplayer)

if(KS_BUILD_FUZZ)
  # The program that writes this fuzzer's seed corpus (inputs that stand for
  # a bookmark, a menu savegame with its thumbnail, older XML states and a
  # bookmark saved in a chosen dialog line);
  # built along with the fuzzer, run by hand when the savegame layout or the
  # input's form (savegameInput.h) changes:
  #   build-fuzz/fuzz/savegameLoad_seeds [DIRECTORY]
  add_executable(savegameLoad_seeds ${CMAKE_CURRENT_LIST_DIR}/savegameLoad_seeds.cpp)
  target_include_directories(savegameLoad_seeds PRIVATE ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_LIST_DIR})
  target_compile_definitions(savegameLoad_seeds PRIVATE KS_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(savegameLoad_seeds PRIVATE ksplayer)
  add_dependencies(savegameLoad_fuzz savegameLoad_seeds)
endif()
