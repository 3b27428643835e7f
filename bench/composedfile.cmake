# Reading a compressed and scrambled entry through the container manager,
# against zlib's own uncompress of the same stored bytes.
ks_benchmark(composedfile_bench ${CMAKE_CURRENT_LIST_DIR}/composedfile_bench.cpp DEPS baselib ZLIB::ZLIB)
