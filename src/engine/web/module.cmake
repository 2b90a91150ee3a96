# Web requests (asynchronous, finished on the main thread) and the blocking HTTP client.
if(NOT TARGET PkgConfig::CURL)
  pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
endif()
mm_library(engine_web DIRS engine/web DEPS engine_core engine_render PkgConfig::CURL Threads::Threads)
target_link_libraries(engine INTERFACE engine_web)
if(MM_TEST_BUILD)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  # The certificate test makes its own self-signed certificate with OpenSSL.
  find_package(OpenSSL REQUIRED)
  mm_tests(engine_web DIRS engine/web DEPS engine_web PkgConfig::HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
endif()
