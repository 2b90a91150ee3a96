# A cutscene's per-frame following: passengers on their seat bones and lines between two bones,
# against a loop over the same transforms found once.
if(TARGET presentation)
  mm_bench(bench_cutscene SOURCES ${CMAKE_CURRENT_LIST_DIR}/cutscene_bench.cpp DEPS bench_support presentation)
endif()
