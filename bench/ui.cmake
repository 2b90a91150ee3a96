# The panel manager's late step with 40 registered panels, 10 of them shown, against the bare Lua
# calls it makes, through the same held handles.
if(TARGET ui)
  mm_bench(bench_ui SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp DEPS bench_support ui)
endif()
if(TARGET bench_ui)
  target_compile_definitions(bench_ui PRIVATE MM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
