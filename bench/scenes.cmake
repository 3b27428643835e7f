# A scene painted through the OpenGL renderer against its sprite list drawn
# straight through the graphics interface; runs inside Xvfb.
ks_benchmark(scenePaint_bench ${CMAKE_CURRENT_LIST_DIR}/scenePaint_bench.cpp DEPS ksplayer)
target_include_directories(scenePaint_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
