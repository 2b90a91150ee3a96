# A movie's per-frame command walk against a sorted-vector walk of the same commands.
if(TARGET presentation)
  mm_bench(bench_movie SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie_bench.cpp DEPS bench_support presentation)
endif()
