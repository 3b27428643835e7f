# A frame of the demo game's study through the real game control and the
# OpenGL renderer against painting it alone; runs inside Xvfb.
ks_benchmark(gameFrame_bench ${CMAKE_CURRENT_LIST_DIR}/gameFrame_bench.cpp DEPS ksplayer)
target_include_directories(gameFrame_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(gameFrame_bench PRIVATE DEMO_DIR="${PROJECT_BINARY_DIR}/demo")
add_dependencies(gameFrame_bench demo)
