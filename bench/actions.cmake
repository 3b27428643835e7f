# Running actions: the per-frame execution of action parts.
ks_benchmark(actionExecute_bench ${CMAKE_CURRENT_LIST_DIR}/actionExecute_bench.cpp DEPS ksplayer)
target_include_directories(actionExecute_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
