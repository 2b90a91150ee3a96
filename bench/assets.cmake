# Bundle reads against loose files.
mm_bench(bench_assets SOURCES assets_bench.cpp DEPS engine)
