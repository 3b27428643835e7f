# Reading a field through the script binding beside a bare Lua C function.
ks_benchmark(script_binding_bench ${CMAKE_CURRENT_LIST_DIR}/script_binding_bench.cpp DEPS kscommon kstables)
