# The nav-mesh baker: whole bakes of generated outlines, the third-corner search in its window
# against a full scan of all points on the same front edges, and the way-point stage against
# Detour's searches over the same pairs (left out when Detour is not installed).
if(TARGET walkmap)
  mm_bench(bench_walkmap_baker SOURCES ${CMAKE_CURRENT_LIST_DIR}/walkmap_baker_bench.cpp DEPS bench_support walkmap)
  mm_bench_detour(bench_walkmap_baker)
endif()
