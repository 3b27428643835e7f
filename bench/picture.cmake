ks_benchmark(picture_decode_bench ${CMAKE_CURRENT_LIST_DIR}/picture_decode_bench.cpp DEPS graphicslib PNG::PNG PkgConfig::WEBP)
