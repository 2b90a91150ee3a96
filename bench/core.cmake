# Configuration-table parse against the same work done with std::getline and std::stringstream.
mm_bench(bench_core SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/core_bench.cpp DEPS core)
