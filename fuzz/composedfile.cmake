ks_fuzzer(composedfile_fuzz ${CMAKE_CURRENT_LIST_DIR}/composedfile_fuzz.cpp DEPS baselib)
