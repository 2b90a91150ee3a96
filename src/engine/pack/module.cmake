# The packing tool: packs a folder into bundle files by a pack list.
add_executable(engine_pack
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/PackList.cpp ${CMAKE_CURRENT_LIST_DIR}/Packer.cpp)
target_include_directories(engine_pack PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(engine_pack PRIVATE engine_assets engine_files)
target_compile_options(engine_pack PRIVATE ${MM_WARNINGS})
