# One static library per module, one GoogleTest executable per module.
#
#   mm_library(<name> DIRS <source dirs> [DEPS <targets>])
#     compiles every .cpp below the given folders of src/ into lib <name>.
#   mm_tests(<name> DIRS <test dirs> [DEPS <targets>])
#     compiles every .cpp below the given folders of tests/ into <name>_tests.

set(MM_WARNINGS -Wall -Wextra)
# g++ 12 reports false -Wrestrict overlaps inside libstdc++'s string code at -O2 and above.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND MM_WARNINGS -Wno-restrict)
endif()

function(mm_library name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    # Header-only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  target_compile_options(${name} PRIVATE ${MM_WARNINGS})
endfunction()

function(mm_tests name)
  if(NOT MM_TEST_BUILD)
    return()
  endif()
  cmake_parse_arguments(A "" "" "DIRS;DEPS" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name}_tests ${srcs})
  target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name}_tests PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_options(${name}_tests PRIVATE ${MM_WARNINGS})
  target_compile_definitions(${name}_tests PRIVATE
    MM_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MM_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # A test that hangs fails after five minutes instead of holding the whole run.
  gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${MM_TEST_ENV}" TIMEOUT 300)
endfunction()

function(mm_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  target_compile_options(${name} PRIVATE ${MM_WARNINGS})
endfunction()
