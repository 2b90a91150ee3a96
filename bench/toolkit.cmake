# Text printing and wrapping against summing FreeType advances over the same text; a scroll view's
# fling frame against moving its transform and clip offset by hand.
if(TARGET toolkit)
  if(NOT TARGET PkgConfig::FREETYPE)
    pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
  endif()
  mm_bench(bench_toolkit SOURCES ${CMAKE_CURRENT_LIST_DIR}/toolkit_bench.cpp DEPS bench_support toolkit PkgConfig::FREETYPE)
endif()
