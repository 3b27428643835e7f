# One model's frame with its effects off, all on and the widest outline,
# against one full-screen pass; run inside Xvfb by tools/run-benchmarks.sh.
ks_benchmark(model_draw_bench ${CMAKE_CURRENT_LIST_DIR}/model_draw_bench.cpp DEPS modellib)
target_include_directories(model_draw_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
