# Text drawing against the same quads drawn as sprites; run inside Xvfb.
ks_benchmark(font_draw_bench ${CMAKE_CURRENT_LIST_DIR}/font_draw_bench.cpp DEPS kscommon PNG::PNG JPEG::JPEG PkgConfig::WEBP)
target_sources(font_draw_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/graphicslib/picture_fixtures.cpp)
target_include_directories(font_draw_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
