# The scene manager's per-frame step and role adds against the same loops over empty lists.
if(TARGET scene)
  mm_bench(bench_scene SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_bench.cpp DEPS scene)
endif()
