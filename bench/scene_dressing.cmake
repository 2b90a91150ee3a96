# The scene particle culling's frame against setting the same systems' states directly, with 10
# and with 2,000 systems, and an area blend frame over 50 recoloured objects against setting the
# same render settings, lights and colours directly.
if(TARGET scene)
  mm_bench(bench_scene_dressing SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_dressing_bench.cpp DEPS bench_support scene)
endif()
