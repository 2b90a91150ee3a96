mm_bench(bench_timeline SOURCES ${CMAKE_CURRENT_LIST_DIR}/timeline_bench.cpp DEPS bench_support engine)
