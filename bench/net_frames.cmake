# The server connection's frame cutting against walking the same frames in place, and its
# dispatch pass against calling the kept Lua handler as often.
if(TARGET net)
  mm_bench(bench_net_frames SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_frames_bench.cpp DEPS net)
  target_compile_definitions(bench_net_frames PRIVATE MM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
