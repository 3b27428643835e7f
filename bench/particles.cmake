# Particle simulation and drawing; run inside Xvfb by tools/run-benchmarks.sh.
ks_benchmark(particle_bench ${CMAKE_CURRENT_LIST_DIR}/particle_bench.cpp DEPS graphicslib)
target_include_directories(particle_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
