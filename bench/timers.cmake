# 10,000 live timers and tweens stepped for one frame, against plain vector loops.
if(TARGET toolkit)
  mm_bench(bench_timers SOURCES ${CMAKE_CURRENT_LIST_DIR}/timers_bench.cpp DEPS core toolkit)
endif()
