# The packing tool: packs a folder into bundle files by a pack list. The packer is a library of
# its own so other offline tools (the patch packer) pack with the same rules.
add_library(engine_packer STATIC ${CMAKE_CURRENT_LIST_DIR}/PackList.cpp ${CMAKE_CURRENT_LIST_DIR}/Packer.cpp)
target_include_directories(engine_packer PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(engine_packer PUBLIC engine_assets engine_files)
target_compile_options(engine_packer PRIVATE ${MM_WARNINGS})

add_executable(engine_pack ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(engine_pack PRIVATE engine_packer)
target_compile_options(engine_pack PRIVATE ${MM_WARNINGS})
