# The clip player, and the players' animation controller on real scene roles.
mm_bench(bench_animation SOURCES ${CMAKE_CURRENT_LIST_DIR}/animation_bench.cpp DEPS bench_support animation roles)
# The monster table's benchmark reads the binding support chunk of the sample folder.
if(TARGET bench_animation)
  target_compile_definitions(bench_animation PRIVATE MM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
