# The skill action player's frame step and the table's reader; the skill ranges' pass, the distance
# checker, the label countdown and the scripts' skill rows; the ground warnings' build, drape and
# role-ring checks, the line effects' redraw, the client area skills' frame and the flame cone's tick.
if(TARGET skills)
  mm_bench(bench_skills SOURCES ${CMAKE_CURRENT_LIST_DIR}/skills_bench.cpp DEPS bench_support skills)
  target_compile_definitions(bench_skills PRIVATE MM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
