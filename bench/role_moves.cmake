# The ground tilt of a mounted role against its height queries alone, and the replay step of 200
# walking roles against stepping their transforms directly.
if(TARGET roles)
  mm_bench(bench_role_moves SOURCES ${CMAKE_CURRENT_LIST_DIR}/role_moves_bench.cpp DEPS bench_support roles)
endif()
