# The facade's SetEnabled over a 500-widget panel against a direct loop over the same sprites,
# textures and colliders.
if(TARGET ui)
  mm_bench(bench_ui_tools SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_tools_bench.cpp DEPS ui)
endif()
