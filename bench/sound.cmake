# The sound manager's per-frame step and its sweep against plain loops over the same structs.
if(TARGET presentation)
  mm_bench(bench_sound SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_bench.cpp DEPS bench_support presentation)
endif()
