mm_bench(bench_legacy_anim SOURCES ${CMAKE_CURRENT_LIST_DIR}/legacy_anim_bench.cpp DEPS bench_support engine)
