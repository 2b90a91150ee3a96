# The nav-mesh baker: whole bakes of generated outlines, and the third-corner search in its window
# against a full scan of all points on the same front edges.
if(TARGET walkmap)
  mm_bench(bench_walkmap_baker SOURCES ${CMAKE_CURRENT_LIST_DIR}/walkmap_baker_bench.cpp DEPS bench_support walkmap)
endif()
