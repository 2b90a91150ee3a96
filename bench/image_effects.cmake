# The image-effect controller's hook with every effect on against the same blit sequence called
# directly with targets made beforehand.
if(TARGET presentation)
  mm_bench(bench_image_effects SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_effects_bench.cpp DEPS bench_support presentation)
endif()
