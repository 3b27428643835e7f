# The pictures are encoded by the test fixtures, so the bench builds them in.
ks_benchmark(picture_decode_bench ${CMAKE_CURRENT_LIST_DIR}/picture_decode_bench.cpp DEPS graphicslib PNG::PNG JPEG::JPEG PkgConfig::WEBP)
target_sources(picture_decode_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/graphicslib/picture_fixtures.cpp)
target_include_directories(picture_decode_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
