# The clip player, and the players' animation controller on real scene roles.
mm_bench(bench_animation SOURCES ${CMAKE_CURRENT_LIST_DIR}/animation_bench.cpp DEPS bench_support animation roles)
