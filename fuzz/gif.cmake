ks_fuzzer(gif_fuzz ${CMAKE_CURRENT_LIST_DIR}/gif_fuzz.cpp DEPS graphicslib)
