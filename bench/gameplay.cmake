# The quest areas' test pass, the fishing-cell lookup and the cell map's load, each against the
# same work done the plain way on the same data.
if(TARGET gameplay)
  mm_bench(bench_gameplay SOURCES ${CMAKE_CURRENT_LIST_DIR}/gameplay_bench.cpp DEPS bench_support gameplay)
endif()
