# Dynamic fonts over FreeType: glyphs packed into a font texture on request.
if(NOT TARGET PkgConfig::FREETYPE)
  pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
endif()
mm_library(engine_font DIRS engine/font DEPS engine_core engine_assets engine_render PkgConfig::FREETYPE)
target_link_libraries(engine INTERFACE engine_font)
mm_tests(engine_font DIRS engine/font DEPS engine_font)
