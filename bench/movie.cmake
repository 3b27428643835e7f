# The movie pipeline on a generated 1080p clip beside FFmpeg's bare decode
# and RGB conversion; the clip is written by the test fixtures.
ks_benchmark(movie_pipeline_bench ${CMAKE_CURRENT_LIST_DIR}/movie_pipeline_bench.cpp DEPS mmedialib)
target_sources(movie_pipeline_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/mmedialib/movieFixtures.cpp)
target_include_directories(movie_pipeline_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
