# The ground tilt of a mounted role against its height queries alone.
if(TARGET roles)
  mm_bench(bench_role_moves SOURCES ${CMAKE_CURRENT_LIST_DIR}/role_moves_bench.cpp DEPS bench_support roles)
endif()
