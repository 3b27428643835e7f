# Where a movie's sound is heard against its pictures, through the real
# pipeline on OpenAL's wave writer, beside a bare OpenAL source playing the
# same beep; the clip and the measure are the movie tests' own.
ks_benchmark(movieAvOffset_bench ${CMAKE_CURRENT_LIST_DIR}/movieAvOffset_bench.cpp DEPS mmedialib)
target_sources(movieAvOffset_bench PRIVATE
  ${PROJECT_SOURCE_DIR}/tests/mmedialib/movieAvOffset.cpp
  ${PROJECT_SOURCE_DIR}/tests/mmedialib/movieFixtures.cpp
  ${PROJECT_SOURCE_DIR}/tests/mmedialib/movieWaveOutput.cpp
  ${PROJECT_SOURCE_DIR}/tests/mmedialib/waveRecording.cpp)
target_include_directories(movieAvOffset_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
