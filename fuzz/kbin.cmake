ks_fuzzer(kbin_fuzz ${CMAKE_CURRENT_LIST_DIR}/kbin_fuzz.cpp DEPS datastruct)
