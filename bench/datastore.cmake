# Field access by id through object handles, beside a plain vector walk.
ks_benchmark(handle_access_bench ${CMAKE_CURRENT_SOURCE_DIR}/handle_access_bench.cpp DEPS datastruct)
