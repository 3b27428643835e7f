# Savegames: saving and loading a game state of 5,000 objects, and one of a
# script table of 50,000 elements, against the bare KBIN write and read of
# the same state.
ks_benchmark(savegame_bench ${CMAKE_CURRENT_LIST_DIR}/savegame_bench.cpp DEPS ksplayer)
target_include_directories(savegame_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
