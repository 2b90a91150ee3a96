# Walk-map lookups, ray casts, moves and path queries; path queries are compared with Detour
# (Debian's librecast-dev) on the same triangles when it is installed.
if(TARGET walkmap)
  mm_bench(bench_walkmap SOURCES ${CMAKE_CURRENT_LIST_DIR}/walkmap_bench.cpp DEPS bench_support walkmap)
  mm_bench_detour(bench_walkmap)
endif()
