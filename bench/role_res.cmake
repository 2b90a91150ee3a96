# One scheduling tick of the role resource scheduler, against the same work on plain containers.
if(TARGET resource)
  mm_bench(bench_role_res SOURCES ${CMAKE_CURRENT_LIST_DIR}/role_res_bench.cpp DEPS bench_support resource)
endif()
