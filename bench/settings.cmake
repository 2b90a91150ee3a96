# The settings' per-call store read against a cached value, and the ground-following plane's refresh
# against the ground queries it makes.
if(TARGET presentation)
  mm_bench(bench_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_bench.cpp DEPS bench_support presentation)
endif()
