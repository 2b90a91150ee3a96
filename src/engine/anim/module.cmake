# Legacy clip animation with its frame step and clip events, and the animator as data.
mm_library(engine_anim DIRS engine/anim DEPS engine_core engine_assets engine_render nlohmann_json::nlohmann_json)
target_link_libraries(engine INTERFACE engine_anim)
mm_tests(engine_anim DIRS engine/anim DEPS engine_anim)
