# Downloader throughput from a loopback server against plain libcurl writing a file, and the
# patched-file folder lookup against the same lookup done on unparsed version strings.
if(TARGET resource)
  pkg_check_modules(MM_BENCH_HTTPLIB IMPORTED_TARGET cpp-httplib)
  if(MM_BENCH_HTTPLIB_FOUND)
    mm_bench(bench_patch SOURCES ${CMAKE_CURRENT_LIST_DIR}/patch_bench.cpp DEPS resource PkgConfig::MM_BENCH_HTTPLIB)
  else()
    message(STATUS "bench_patch: cpp-httplib not found, the patch benchmarks are left out")
  endif()
endif()
