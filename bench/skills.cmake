# The skill action player's frame step and the table's reader.
if(TARGET skills)
  mm_bench(bench_skills SOURCES ${CMAKE_CURRENT_LIST_DIR}/skills_bench.cpp DEPS bench_support skills)
endif()
