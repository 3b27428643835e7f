ks_fuzzer(tabletext_fuzz ${CMAKE_CURRENT_LIST_DIR}/tabletext_fuzz.cpp DEPS baselib)
