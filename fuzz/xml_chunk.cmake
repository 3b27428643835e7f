ks_fuzzer(xml_chunk_fuzz ${CMAKE_CURRENT_LIST_DIR}/xml_chunk_fuzz.cpp DEPS datastruct)
