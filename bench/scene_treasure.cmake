# The main player's fishing-area check against one physics ray of the same cast, and one-off
# timings of a treasure picture with its JPEG encode and of a screen capture.
if(TARGET scene)
  mm_bench(bench_scene_treasure SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_treasure_bench.cpp DEPS bench_support scene)
endif()
