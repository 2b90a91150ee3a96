# The mixer step and the voices snapshot against a plain loop over a vector of structs.
mm_bench(bench_audio SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_bench.cpp DEPS bench_support engine)
