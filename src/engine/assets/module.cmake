# Bundles (zip archives through libzip), asset kinds, templates and cloning, asynchronous operations.
if(NOT TARGET PkgConfig::LIBZIP)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
endif()
mm_library(engine_assets DIRS engine/assets
  DEPS engine_core engine_files engine_audio PkgConfig::LIBZIP nlohmann_json::nlohmann_json)
target_link_libraries(engine INTERFACE engine_assets)
mm_tests(engine_assets DIRS engine/assets DEPS engine)
