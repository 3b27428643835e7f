# The log file: one line written and flushed, beside the same line left in
# the stdio buffer.
ks_benchmark(logFile_bench ${CMAKE_CURRENT_LIST_DIR}/logFile_bench.cpp DEPS baselib)
