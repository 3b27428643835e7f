# The update of a large version-99 project to the current format.
ks_benchmark(version_update_bench ${CMAKE_CURRENT_LIST_DIR}/version_update_bench.cpp DEPS kstables)
# The generated game is built like the version update tests build theirs.
target_sources(version_update_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/kstables/updateTestProject.cpp)
target_include_directories(version_update_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
