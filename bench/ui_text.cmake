# The chat and label text utilities of the UI facade: stripping markup from chat texts against a
# plain character copy of the same texts, and cutting a label's text with an ellipsis against
# setting the label's text once.
if(TARGET ui)
  mm_bench(bench_ui_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_text_bench.cpp DEPS ui)
endif()
