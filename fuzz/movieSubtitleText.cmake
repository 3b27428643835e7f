ks_fuzzer(movieSubtitleText_fuzz ${CMAKE_CURRENT_LIST_DIR}/movieSubtitleText_fuzz.cpp DEPS mmedialib)
