# The scene manager's skill reach check against the same ground samples and door ray issued
# straight to the walk-map facade.
if(TARGET scene)
  mm_bench(bench_scene_checks SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_checks_bench.cpp DEPS bench_support scene)
endif()
