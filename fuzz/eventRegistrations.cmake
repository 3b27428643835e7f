ks_fuzzer(eventRegistrations_fuzz ${CMAKE_CURRENT_LIST_DIR}/eventRegistrations_fuzz.cpp DEPS ksplayer)
