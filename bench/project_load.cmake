ks_benchmark(project_load_bench ${CMAKE_CURRENT_LIST_DIR}/project_load_bench.cpp DEPS datastruct)
