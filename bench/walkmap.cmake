# Walk-map lookups, ray casts, moves and path queries; path queries are compared with Detour
# (Debian's librecast-dev) on the same triangles when it is installed.
if(TARGET walkmap)
  mm_bench(bench_walkmap SOURCES ${CMAKE_CURRENT_LIST_DIR}/walkmap_bench.cpp DEPS bench_support walkmap)
  find_path(MM_DETOUR_INCLUDE DetourNavMeshQuery.h PATH_SUFFIXES recastnavigation)
  find_library(MM_DETOUR_LIBRARY Detour)
  if(MM_DETOUR_INCLUDE AND MM_DETOUR_LIBRARY)
    target_include_directories(bench_walkmap SYSTEM PRIVATE ${MM_DETOUR_INCLUDE})
    target_link_libraries(bench_walkmap PRIVATE ${MM_DETOUR_LIBRARY})
    target_compile_definitions(bench_walkmap PRIVATE MM_HAVE_DETOUR=1)
  else()
    message(STATUS "bench_walkmap: Detour (librecast-dev) not found, the path-query comparison is left out")
  endif()
endif()
