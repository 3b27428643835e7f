ks_fuzzer(movieInput_fuzz ${CMAKE_CURRENT_LIST_DIR}/movieInput_fuzz.cpp DEPS mmedialib)
