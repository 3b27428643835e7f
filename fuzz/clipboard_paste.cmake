ks_fuzzer(clipboard_paste_fuzz ${CMAKE_CURRENT_LIST_DIR}/clipboard_paste_fuzz.cpp DEPS kstables)
