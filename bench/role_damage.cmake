# A role's damage lists with 1,000 pending damages: a damage waiting for its hit and the hit
# showing it, against the same search and removal on a plain vector of the same entries.
if(TARGET roles)
  mm_bench(bench_role_damage SOURCES ${CMAKE_CURRENT_LIST_DIR}/role_damage_bench.cpp DEPS bench_support roles)
endif()
