# The model base's per-frame step against bare behaviours.
if(TARGET roles)
  mm_bench(bench_roles SOURCES ${CMAKE_CURRENT_LIST_DIR}/roles_bench.cpp DEPS bench_support roles)
endif()
