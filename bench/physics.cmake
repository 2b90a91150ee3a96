# Physics queries: the collider tree against brute-force loops over the same colliders and triangles.
mm_bench(bench_physics SOURCES ${CMAKE_CURRENT_LIST_DIR}/physics_bench.cpp DEPS bench_support engine)
