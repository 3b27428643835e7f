# The update of a large version-99 project to the current format.
ks_benchmark(version_update_bench ${CMAKE_CURRENT_LIST_DIR}/version_update_bench.cpp DEPS kstables)
