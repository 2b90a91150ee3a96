# The recycling grid's fling frame against moving its items by hand, and a relayout of nested
# tables against placing the same rectangles from precomputed sizes; the rich-text fills and
# builds against printing the same plain text; the mini-map's slow update and a carousel layout
# frame against the same arithmetic over plain arrays; a frame of 200 small progress widgets against
# their arithmetic on plain structs.
if(TARGET widgets)
  mm_bench(bench_widgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/widgets_bench.cpp DEPS bench_support widgets)
endif()
