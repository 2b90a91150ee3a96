# Data-only rendering: shaders, materials, meshes, renderers, particles and textures.
if(NOT TARGET PkgConfig::STB)
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
endif()
mm_library(engine_render DIRS engine/render
  DEPS engine_core engine_assets PkgConfig::STB nlohmann_json::nlohmann_json)
target_link_libraries(engine INTERFACE engine_render)
mm_tests(engine_render DIRS engine/render DEPS engine_render)
