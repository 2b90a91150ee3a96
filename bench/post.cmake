# The post-processing chain against the same blits in a plain loop; debug lines issued and
# expired per frame against a vector of the same records.
mm_bench(bench_post SOURCES ${CMAKE_CURRENT_LIST_DIR}/post_bench.cpp DEPS bench_support engine)
