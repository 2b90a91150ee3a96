# The resource manager's per-frame step and the index lookup, against the obvious containers.
if(TARGET resource)
  mm_bench(bench_resource SOURCES ${CMAKE_CURRENT_LIST_DIR}/resource_bench.cpp DEPS bench_support resource)
endif()
