# The follow camera's late step against the two casts it makes, on the same rays.
if(TARGET presentation)
  mm_bench(bench_presentation SOURCES ${CMAKE_CURRENT_LIST_DIR}/presentation_bench.cpp DEPS bench_support presentation)
endif()
