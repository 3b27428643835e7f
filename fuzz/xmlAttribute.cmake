ks_fuzzer(xmlAttribute_fuzz ${CMAKE_CURRENT_LIST_DIR}/xmlAttribute_fuzz.cpp DEPS baselib)
