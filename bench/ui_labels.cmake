# Labels filled by key with styled rows and two arguments, against setting the same final texts.
if(TARGET ui)
  mm_bench(bench_ui_labels SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_labels_bench.cpp DEPS ui)
endif()
