# Configuration-table parse against the same work done with std::getline and std::stringstream.
mm_bench(bench_core SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/core_bench.cpp DEPS bench_support core)
# The chat word filter against a naive substring scan over the same word list.
mm_bench(bench_word_filter SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/word_filter_bench.cpp DEPS core)
# Every configuration table of the sample package against a generic getline reader of the same texts.
mm_bench(bench_config_tables SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/config_tables_bench.cpp DEPS core)
target_compile_definitions(bench_config_tables PRIVATE MM_SAMPLE_CONFIG_DIR="${PROJECT_SOURCE_DIR}/sample/config")
