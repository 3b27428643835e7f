ks_benchmark(picture_decode_bench ${CMAKE_CURRENT_LIST_DIR}/picture_decode_bench.cpp DEPS graphicslib PNG::PNG PkgConfig::WEBP)
target_include_directories(picture_decode_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
