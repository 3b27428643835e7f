ks_fuzzer(fontDescription_fuzz ${CMAKE_CURRENT_LIST_DIR}/fontDescription_fuzz.cpp DEPS kscommon)
