# Decoding every sound format through the engine's road on the null OpenAL
# device, beside FFmpeg's bare decode of the same bytes; then the streaming
# thread's share of a core with 32 looping sounds.
ks_benchmark(soundDecode_bench ${CMAKE_CURRENT_LIST_DIR}/soundDecode_bench.cpp DEPS mmedialib synth)
target_include_directories(soundDecode_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
