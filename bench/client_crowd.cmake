# The whole client's CPU time a frame with the sample world's crowd against the world without it:
# sample-server and mmoclient as processes on the packed sample package.
if(TARGET mmoclient AND TARGET sample-server)
  mm_bench(bench_client_crowd SOURCES ${CMAKE_CURRENT_LIST_DIR}/client_crowd_bench.cpp DEPS)
  target_include_directories(bench_client_crowd PRIVATE ${PROJECT_SOURCE_DIR}/tests/app)
  add_dependencies(bench_client_crowd mmoclient sample-server sample_package)
  target_compile_definitions(bench_client_crowd PRIVATE MM_CLIENT_EXE="$<TARGET_FILE:mmoclient>"
    MM_SERVER_EXE="$<TARGET_FILE:sample-server>" MM_PACKAGE_DIR="${CMAKE_BINARY_DIR}/package")
endif()
