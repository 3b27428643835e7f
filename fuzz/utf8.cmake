ks_fuzzer(utf8_fuzz ${CMAKE_CURRENT_LIST_DIR}/utf8_fuzz.cpp DEPS baselib)
