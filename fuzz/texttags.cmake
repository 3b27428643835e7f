ks_fuzzer(texttags_fuzz ${CMAKE_CURRENT_LIST_DIR}/texttags_fuzz.cpp DEPS kstables)
