# The obstacle editor's frame of debug lines against the same height rays in a plain loop, and
# the outline traced around a 100k-triangle mesh against a convex hull of the same samples, and the
# camera path's direction query against a linear nearest-point scan.
if(TARGET editors)
  mm_bench(bench_editors SOURCES ${CMAKE_CURRENT_LIST_DIR}/editors_bench.cpp DEPS bench_support editors)
endif()
