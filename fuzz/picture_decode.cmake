ks_fuzzer(picture_decode_fuzz ${CMAKE_CURRENT_LIST_DIR}/picture_decode_fuzz.cpp DEPS graphicslib)
