ks_fuzzer(picture_load_fuzz ${CMAKE_CURRENT_LIST_DIR}/picture_load_fuzz.cpp DEPS graphicslib)
