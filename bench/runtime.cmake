# Game runtime benchmarks: way finding, the per-frame animation update and
# walking characters.
ks_benchmark(wayFinder_bench ${CMAKE_CURRENT_LIST_DIR}/wayFinder_bench.cpp DEPS ksplayer)
target_include_directories(wayFinder_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
ks_benchmark(animationUpdate_bench ${CMAKE_CURRENT_LIST_DIR}/animationUpdate_bench.cpp DEPS ksplayer)
target_include_directories(animationUpdate_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
ks_benchmark(characterWalking_bench ${CMAKE_CURRENT_LIST_DIR}/characterWalking_bench.cpp DEPS ksplayer)
target_include_directories(characterWalking_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
