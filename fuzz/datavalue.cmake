ks_fuzzer(datavalue_fuzz ${CMAKE_CURRENT_LIST_DIR}/datavalue_fuzz.cpp DEPS datastruct)
