ks_fuzzer(configFile_fuzz ${CMAKE_CURRENT_LIST_DIR}/configFile_fuzz.cpp DEPS ksplayer)
