# Calls into Lua by dotted name through the host's name cache against calls through a held handle.
if(TARGET core)
  mm_bench(bench_core_host SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_host_bench.cpp DEPS core)
endif()
if(TARGET bench_core_host)
  target_compile_definitions(bench_core_host PRIVATE MM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
