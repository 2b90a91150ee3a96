# Loopback round trips through NetService against a blocking POSIX socket loop, both on
# FaultPeer's echo in the same run.
if(TARGET engine_net AND TARGET fault_peer)
  mm_bench(bench_net SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_bench.cpp DEPS engine_net fault_peer)
endif()
