# Drawing benchmarks; run inside Xvfb by tools/run-benchmarks.sh.
ks_benchmark(sprite_draw_bench ${CMAKE_CURRENT_LIST_DIR}/sprite_draw_bench.cpp DEPS graphicslib)
target_include_directories(sprite_draw_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# Placing and releasing sprites in texture pages, on a renderer without OpenGL.
ks_benchmark(texture_pages_bench ${CMAKE_CURRENT_LIST_DIR}/texture_pages_bench.cpp DEPS graphicslib)
target_include_directories(texture_pages_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
