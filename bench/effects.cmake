# The effect pool: lending and giving back pooled instances against copying and destroying the
# templates, and its release tick against the same tick written plainly.
if(TARGET presentation)
  mm_bench(bench_effects SOURCES ${CMAKE_CURRENT_LIST_DIR}/effects_bench.cpp DEPS bench_support presentation)
endif()
