# The Lua binding layer: bound calls against hand-made C functions, handle calls against lua_pcall.
if(TARGET lua)
  mm_bench(bench_lua SOURCES ${CMAKE_CURRENT_LIST_DIR}/lua_bench.cpp DEPS bench_support lua)
endif()
# Lists and string-keyed maps across the boundary against hand-written table loops.
if(TARGET lua)
  mm_bench(bench_lua_containers SOURCES ${CMAKE_CURRENT_LIST_DIR}/lua_containers_bench.cpp DEPS lua)
endif()
# The "pb" module's encode and decode against hand-written code over the same reflection calls.
if(TARGET lua)
  mm_bench(bench_pb SOURCES ${CMAKE_CURRENT_LIST_DIR}/pb_bench.cpp DEPS lua)
endif()
