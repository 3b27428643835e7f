# Game runtime benchmarks: way finding and the per-frame animation update.
ks_benchmark(wayFinder_bench ${CMAKE_CURRENT_LIST_DIR}/wayFinder_bench.cpp DEPS ksplayer)
target_include_directories(wayFinder_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
ks_benchmark(animationUpdate_bench ${CMAKE_CURRENT_LIST_DIR}/animationUpdate_bench.cpp DEPS ksplayer)
target_include_directories(animationUpdate_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
