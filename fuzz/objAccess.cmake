ks_fuzzer(objAccess_fuzz ${CMAKE_CURRENT_LIST_DIR}/objAccess_fuzz.cpp DEPS kscommon kstables)
