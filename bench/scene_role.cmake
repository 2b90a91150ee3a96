# The scene role's per-frame and late steps against empty behaviours, and the spread of the
# visibility ticks of roles made in one frame.
if(TARGET roles)
  mm_bench(bench_scene_role SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_role_bench.cpp DEPS bench_support roles)
endif()
