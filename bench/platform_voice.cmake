# The voice manager's per-frame polling of the voice SDK, against polling the SDK directly.
if(TARGET platform)
  mm_bench(bench_platform_voice SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_voice_bench.cpp DEPS platform)
endif()
