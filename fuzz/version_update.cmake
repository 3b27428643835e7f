ks_fuzzer(version_update_fuzz ${CMAKE_CURRENT_LIST_DIR}/version_update_fuzz.cpp DEPS kstables)
